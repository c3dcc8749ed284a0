// The requests beyond the server's core, each a function of one document's
// text and check: inlay hints, code actions, semantic tokens, rename,
// highlights, folding, selection ranges, the symbols of the workspace.
// server.cpp dispatches to them.
#pragma once

#include <quorliand/check.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lsp
{

using json = nlohmann::json;

// What a request needs of an open document.
struct DocView {
    std::string uri;
    std::string_view text;
    const quor::CheckResult &result; // checked with the index
    bool utf8;                       // positions in bytes, else in UTF-16 units
    std::function<json(const quor::SourceRange &)> range; // bytes to a Range
    std::function<long(const json &)> offset;             // a Position to bytes
};

// ---- The words of a text, as the scanner reads them ------------------------
enum class Lex { word, keyword, comment, punct };
struct Lexeme {
    long start, end;
    Lex kind;
};
std::vector<Lexeme> lexemes(std::string_view text);
bool keyword(std::string_view w);
// Whether off lies inside a comment (or a line the checker skips).
bool incomment(std::string_view text, long off);

// Whether a code-action request's context lets quick fixes through (no
// "only", or an "only" with a quickfix kind).
bool wantsquickfix(const json &params);

// The symbol named at off (a use first, then a declaration; just after a
// name counts as on it); -1 for none.
int symbolat(const quor::CheckResult &r, long off);

// A request refused for a reason to tell the user (RequestFailed).
struct Refusal {
    std::string message;
};

// ---- Settings and memory of the server for these requests ---------------------
struct Extras {
    size_t hintlength = 60; // characters of a thesis in an inlay hint
    bool utf8 = false;      // the positions the client asked for
    // the semantic tokens last sent, by document, under their result id
    std::map<std::string, std::pair<std::string, std::vector<uint32_t>>> tokens;
    long nextresult = 1;
    std::vector<std::string> folders; // the workspace folders, as paths
    // the files of the workspace folders checked for their symbols, by
    // path: modification time, size and the labels declared
    struct FileSymbols {
        long long mtime = 0;
        long long size = -1;
        std::vector<std::pair<std::string, quor::SourceRange>> names;
        std::string text;
    };
    std::map<std::string, FileSymbols> files;
};

json inlayhints(const DocView &d, const quor::SourceRange &within, size_t length);
json codeactions(const DocView &d, const json &params);
json semantictokenslegend();
json semantictokens(const DocView &d, Extras &x);
json semantictokensdelta(const DocView &d, Extras &x, const std::string &previous);
json preparerename(const DocView &d, long off);
json rename(const DocView &d, long off, const std::string &name);
json highlights(const DocView &d, long off);
json foldingranges(const DocView &d);
json selectionranges(const DocView &d, const json &positions);
// The outline's declarations: given, reserve and let, added to the items
// of documentSymbol where they stand.
void adddeclarations(const DocView &d, json &outline);
// The references of a reserved name: the variables it gives a type to and
// their uses; empty when the symbol is not a reservation.
std::vector<quor::SourceRange> reservedreferences(const DocView &d, int symbol);
// The labels of the open documents (given as views) and of the *.quor
// files of the workspace folders whose names contain the query.
json workspacesymbols(const std::vector<DocView> &open, Extras &x, const std::string &query);
// The visible labels at off, nearest first.
std::vector<int> labelsnear(const quor::CheckResult &r, long off);

} // namespace lsp
