/*
 * Reads the documents of a chain in their given order, opening each as an envelope when there is a
 * pass phrase, and stops at the first failure, so the caller gets the whole chain or an error.
 */
#include "tools/adconfig/simulation_documents.h"

#include "adconfig/document_text.h"
#include "tools/adconfig/tool_files.h"

namespace fps::tool {

Result<std::vector<SimulationDocument>> read_simulation_documents(const std::vector<ChainEntry>& chain,
                                                                  const std::optional<std::string>& pass_phrase) {
  std::vector<SimulationDocument> documents;
  for (const ChainEntry& document : chain) {
    Result<std::string> text = read_file(document.path, pass_phrase ? InputKind::envelope : InputKind::document);
    if (!text) return Error{text.error()};
    std::string xml = text.value();
    if (pass_phrase) {
      Result<std::string> opened = open_envelope(xml, *pass_phrase);
      // open_envelope is given only the bytes, so the path is added here.
      if (!opened) return Error{document.path + ": " + opened.error()};
      xml = std::move(opened.value());
    }
    documents.push_back({document.path, std::move(xml), document.kind});
  }
  return documents;
}

}  // namespace fps::tool
