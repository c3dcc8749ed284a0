// The SARIF 2.1.0 form of check results: one run of the checker, one
// result per error of the listing and per warning, each with its rule (the
// error number or the kind of warning), message, level and region in
// UTF-16 columns with the byte offset and length beside them.
#pragma once

#include <quorliand/check.h>
#include "textpos.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace face
{

// A file name as a URI: a relative reference, or a file: URI for an
// absolute name; every byte but the unreserved ones and '/' percent-encoded.
std::string fileuri(const std::string &file);

// The log of a run, built file by file.
class SarifLog
{
  public:
    // The results of one file ("-" for standard input).
    void add(const std::string &file, std::string_view text, const quor::CheckResult &r);
    // A file that gave no results: a notification of the invocation.
    void fault(const std::string &message);
    // The whole log as its text (indented by one space a level, ending
    // with a line end), with the run's exit status and whether it counts as
    // a successful execution.
    std::string log(int status, bool successful) const;
    // What this log holds, as one file's share of another's: its results
    // with the rules they name, and its notifications.
    nlohmann::json part() const;
    // Adds such a share: each result's rule becomes this log's, new rules
    // in the order of their first result, as if its file had been added
    // here.
    void merge(nlohmann::json &&part);

  private:
    struct Result {
        int rule;         // its error number
        std::string text; // written, but for its rule's index (sarif.cpp)
    };
    void addrule(int number, nlohmann::json &&rule);
    void addresult(const TextIndex &index, const nlohmann::json &artifact,
                   const quor::CheckDiagnostic &d, const char *level);
    std::map<int, int> ruleindex; // error number -> index in rules
    nlohmann::json rules = nlohmann::json::array();
    std::vector<Result> results;
    nlohmann::json notifications = nlohmann::json::array();
};

} // namespace face
