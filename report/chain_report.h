#pragma once
// The report's "config_chain": which configuration documents the loader chain read, from
// where, and what went wrong.
//
//   "config_chain": {
//     "online": true,              // the phone's connection at the end of the run
//     "complete": true,            // a global document was applied while online
//     "ads_object": true,          // the ads object was made
//     "documents": [
//       { "kind": "local",   "source": ".../Data.xml", "applied": true, "error": null },
//       { "kind": "account", "source": "http://...", "requested": true, "status": 200,
//         "bytes": 1234, "time": 0.017, "applied": true, "error": null },
//       { "kind": "global", ... } ] }
//
// What the chain logs tells the outcome of each document ("localcomplete", "Accountcomplete",
// "globalcomplete" and the "Configuration document <source> ..." errors); the session's web
// journal tells its HTTP side. A document the chain never reached is listed with
// "requested": false.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace fps::app {

class ReportSubject;

class ChainWatch {
 public:
  // A line of the session log.
  void add(double real_seconds, const std::string& line);
  // The section for the session's runtime (made current first).
  nlohmann::json section(ReportSubject& session) const;

 private:
  std::map<std::string, std::string> errors_;  // source -> first error text
  std::map<std::string, double> completed_;    // "local", "account", "global" -> real clock
};

}  // namespace fps::app
