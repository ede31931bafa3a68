#pragma once
// The report's "config_chain": which configuration documents the loader chain read, from
// where, and what went wrong.
//
//   "config_chain": {
//     "online_at_start": true,     // the phone's connection when the chain went on from the
//                                  // shipped document (else at the first frame)
//     "online_at_end": true,       // its connection at the end of the run
//     "complete": true,            // a global document was applied while online
//     "ads_object": true,          // the ads object was made
//     "documents": [
//       { "kind": "local",   "source": ".../Data.xml", "requested": true, "applied": true,
//         "error": null, "why_not": null },
//       { "kind": "account", "source": "http://...", "requested": true, "status": 200,
//         "bytes": 1234, "time": 0.017, "applied": true, "error": null, "why_not": null },
//       { "kind": "global", ..., "requested": false, "applied": false,
//         "why_not": "offline when the account document was applied" } ] }
//
// "why_not" says in a few words why a document was not applied (null when it was): its
// error, its HTTP status, no answer by the end, or why the chain never asked for it.
//
// What the chain logs tells the outcome of each document ("localcomplete", "Accountcomplete",
// "globalcomplete" and the "Configuration document <source> ..." errors); the session's web
// journal tells its HTTP side. A document the chain never reached is listed with
// "requested": false. "source" is the address the chain requested (the local document's),
// even when the global document names other addresses; "error" is the failure's own text
// ("HTTP 404 Not Found", "could not be parsed: configuration document is ...").

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace fps::app {

class ReportSubject;

class ChainWatch {
 public:
  // A line of the session log, read as soon as its frame ends (with the session's runtime
  // current): at "localcomplete" the store holds the account address the chain requests
  // next, at "Accountcomplete" the global one.
  void add(double real_seconds, const std::string& line);
  // After every frame: whether the phone is online (the first one is kept).
  void note_frame(bool online);
  // The section for the session's runtime (made current first).
  nlohmann::json section(ReportSubject& session) const;

 private:
  // The address the chain requested for "account" or "global", else `otherwise`.
  std::string requested(const std::string& kind, const std::string& otherwise) const;

  std::map<std::string, std::string> errors_;     // source -> first error text, no separator
  std::map<std::string, std::string> requested_;  // "account", "global" -> address requested
  std::map<std::string, double> completed_;       // "local", "account", "global" -> real clock
  std::optional<bool> first_frame_online_;
};

}  // namespace fps::app
