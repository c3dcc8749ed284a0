// The server proper: JSON-RPC over the frames, the lifecycle, the open
// documents and the requests on them.  Every answer is built from the
// result of checktext on the document's current text.
#include "lsp.h"
#include "framing.h"
#include "citefix.h"
#include "errorindex.h"
#include "jsontext.h"
#include "reserve.h"
#include "requests.h"
#include "textpos.h"
#include "justification.h"
#include "thesis.h"

#include <quorliand/check.h>
#include "version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

using namespace quor;

namespace lsp
{

using json = nlohmann::json;

namespace
{

// JSON-RPC and protocol error codes.
constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;
constexpr int NOT_INITIALIZED = -32002;
constexpr int REQUEST_CANCELLED = -32800;
constexpr int REQUEST_FAILED = -32803;
constexpr int LOGGED = 1; // a fault told in a log message, not answered
constexpr int SHOWN = 2;  // a fault shown to the user, not answered

// A request that cannot be answered: its error code and message.
struct Failure {
    // Goes out as the error code when a request fails. A failed notification has no answer, so
    // handle then logs the message alone and drops the code.
    int code;
    std::string message;
};

// Throws instead of returning, so the readers below can hand back a plain value with no error
// case. The throw ends in handle, which turns it into an error answer or a log line.
[[noreturn]] void badparams(const std::string &what)
{
    throw Failure{INVALID_PARAMS, what};
}

// The result is a reference into o and lives no longer than o does. Both tests must come before
// the lookup, because on a const json the library's [] does not handle an absent key.
const json &member(const json &o, const char *key)
{
    if (!o.is_object() || !o.contains(key))
        badparams(std::string("missing ") + key);
    return o[key];
}

std::string text(const json &o, const char *key)
{
    const json &v = member(o, key);
    if (!v.is_string())
        badparams(std::string(key) + " is not a string");
    return v.get<std::string>();
}

long natural(const json &o, const char *key)
{
    const json &v = member(o, key);
    // The parser stores non-negative integers as unsigned, so the second test only matters for
    // signed values. A fraction such as 3.0 is a float to the library and is refused.
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
        badparams(std::string(key) + " is not a non-negative integer");
    unsigned long long n = v.get<unsigned long long>();
    // Larger numbers are cut to 2^40 rather than refused, so 2^63, which does not fit a signed
    // 64-bit long, becomes 1099511627776.
    return n > (1ULL << 40) ? 1L << 40 : static_cast<long>(n);
}

// Whether v is the string s.  (The library's comparison with a string
// makes a value of it first, an allocation where no exception may pass.)
bool is(const json &v, std::string_view s)
{
    return v.is_string() && v.get_ref<const std::string &>() == s;
}

// A text nested exactly 64 deep is still parsed; 65 is refused.
constexpr int MAXNESTING = 64; // arrays and objects inside each other

// The deepest nesting of arrays and objects in a JSON text (outside its
// strings).
int nesting(std::string_view t)
{
    // For {"a":[1,{"b":2}]} the depth rises to 1, 2 and 3, so the result is 3. Nothing here
    // recurses, so a very deep text costs only time in proportion to its length.
    int depth = 0, most = 0;
    bool instring = false;
    for (size_t i = 0; i < t.size(); i++) {
        char c = t[i];
        if (instring) {
            // The byte after a backslash is skipped unread, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (c == '\\')
                i++;
            else if (c == '"')
                instring = false;
        } else if (c == '"') {
            instring = true;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if (c == ']' || c == '}') {
            depth--;
        }
    }
    return most;
}

// An open document: its text, version and the result of its last check.
struct Document {
    std::string text;
    // Sent along with the diagnostics, so the client can tell which text they belong to. It stays
    // 0 when the client gives no integer.
    long version = 0;
    // Starts out true, so a newly opened document gets its first check with no special case.
    bool dirty = true; // changed since the last check
    CheckResult result;
    // Whether result holds the index of the text (symbols, references,
    // outline): a check for diagnostics goes without it, and the first
    // request that needs it checks the same text again with it.
    bool indexed = false;

    // A check that ran out of memory is no index: the request fails, and
    // the next one tries again.
    const CheckResult &withindex()
    {
        if (!indexed) {
            CheckOptions o;
            o.tolerant = true;
            CheckResult r = checktext(text, o);
            if (r.status == CHECK_NOMEM)
                throw std::bad_alloc();
            result = std::move(r);
            indexed = true;
        }
        return result;
    }
    std::optional<face::TextIndex> lines; // of text; reset on every change

    // Built on first use and kept until the text changes, so the many position conversions of one
    // answer share a single index.
    const face::TextIndex &index()
    {
        if (!lines)
            lines.emplace(text);
        return *lines;
    }
};

// The end is exclusive: a range 3..7 holds 3 to 6, and an empty range holds nothing.
bool inside(const SourceRange &r, long off)
{
    return r.start <= off && off < r.end;
}

// The end counts too: a range 3..7 is touched at 7, where the cursor stands right after typing a
// name.
bool touches(const SourceRange &r, long off)
{
    return r.start <= off && off <= r.end;
}

// A label's sentence on one line, as a reader wants it in a list.
std::string oneline(std::string s)
{
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            // A blank is only remembered here and written when a further character follows, so
            // blanks at the end vanish. Those at the start are dropped because out is still empty:
            // "  a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

} // namespace

struct Server::State {
    Sink sink;
    FrameReader reader;
    std::vector<Frame> queue;
    std::map<std::string, Document> docs;
    bool utf8 = false; // positions in bytes; else in UTF-16 units
    bool initialized = false;
    bool shutdown = false;
    bool ended = false;
    int status = 1;
    long checks = 0;
    bool related = false;  // the client shows related information
    bool markdown = false; // the client renders Markdown in hovers
    bool dropped = false;  // input was dropped for want of memory
    Extras extras;         // what the further requests keep (requests.h)

    static std::string framed(const json &msg)
    {
        std::string body = msg.dump(-1, ' ', false, json::error_handler_t::replace);
        std::string f = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        f += body;
        return f;
    }
    void send(const json &msg) { sink(framed(msg)); }
    void reply(const json &id, json result)
    {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    }
    void fail(const json &id, int code, const std::string &message)
    {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }
    void notify(const char *method, json params)
    {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    void log(int type, const std::string &message)
    {
        notify("window/logMessage", {{"type", type}, {"message", message}});
    }
    // Tells the user that memory ran out while doing what; when even that
    // cannot be said, nothing is.
    void nomem(const std::string &what) noexcept
    {
        try {
            notify("window/showMessage",
                   {{"type", 1}, {"message", "quorliand: memory exhausted: " + what}});
        } catch (const std::bad_alloc &) {
        }
    }

    // Reads what the client has sent meanwhile into the queue (the
    // transport's), so that a long request can see its cancel.
    std::function<void()> poll;
    bool cancelsent(const json &id);
    std::optional<json> citeactions(const json &params, const json &id);

    void runbatch();
    void handle(const json &msg, const std::set<std::string> &cancelled);
    void request(const std::string &method, const json &id, const json &params);
    void notification(const std::string &method, const json &params);

    Document &doc(const json &params);
    long offset(Document &d, const json &pos);
    json position(Document &d, long off);
    json range(Document &d, const SourceRange &r);
    json location(const std::string &uri, Document &d, const SourceRange &r);
    void check(const std::string &uri, Document &d);
    void publish(const std::string &uri, Document &d);
    json diagnosticlist(const std::string &uri, Document &d);
    DocView view(const std::string &uri, Document &d);
    json further(const std::string &method, const json &params);
    void settle(const json &params);
    void change(Document &d, const json &changes);

    json initialize(const json &params);
    json definition(const json &params);
    json references(const json &params);
    json hover(const json &params);
    json symbols(const json &params);
    json completion(const json &params);
};

// ---- Documents and positions -----------------------------------------------

Document &Server::State::doc(const json &params)
{
    // A request may stand in the same batch as the change before it, so a dirty text is checked
    // here and not left to the end of the batch. Its diagnostics thus go out before the answer,
    // and the closing loop of runbatch skips the document unless it changes again.
    std::string uri = text(member(params, "textDocument"), "uri");
    auto it = docs.find(uri);
    if (it == docs.end())
        throw Failure{REQUEST_FAILED, "document not open: " + uri};
    if (it->second.dirty)
        check(uri, it->second);
    return it->second;
}

// Turns a client position into a byte offset of the current text, in the encoding agreed in
// initialize. A missing or negative line or character throws and fails the whole request.
long Server::State::offset(Document &d, const json &pos)
{
    face::LinePos p{natural(pos, "line"), natural(pos, "character")};
    return utf8 ? d.index().byteoffset(p) : d.index().offset(p);
}

json Server::State::position(Document &d, long off)
{
    face::LinePos p = utf8 ? d.index().bytes(off) : d.index().utf16(off);
    return {{"line", p.line}, {"character", p.character}};
}

json Server::State::range(Document &d, const SourceRange &r)
{
    // An end inside a character (a range over its first byte) takes the
    // whole character.
    long end = std::max(r.start, r.end);
    // Bytes of the form 10xxxxxx continue a character. With a two-byte letter at 10 and 11, a
    // range 10..11 ends on such a byte and is widened to 10..12. The size test comes first, so the
    // byte at the end of the text is never read.
    while (end > 0 && end < static_cast<long>(d.text.size()) &&
           (static_cast<unsigned char>(d.text[end]) & 0xC0) == 0x80)
        end++;
    return {{"start", position(d, r.start)}, {"end", position(d, end)}};
}

json Server::State::location(const std::string &uri, Document &d, const SourceRange &r)
{
    return {{"uri", uri}, {"range", range(d, r)}};
}

void Server::State::check(const std::string &uri, Document &d)
{
    CheckOptions quick;
    quick.index = false; // most changes are followed by no request that needs it
    quick.tolerant = true;
    d.result = checktext(d.text, quick);
    d.indexed = false;
    checks++;
    // Memory may run out in the diagnostics too: then the text stays to be
    // checked, and is checked again with the next message, as is a text
    // whose check ran out of memory (its diagnostics say so meanwhile).
    publish(uri, d);
    d.dirty = d.result.status == CHECK_NOMEM;
}

void Server::State::publish(const std::string &uri, Document &d)
{
    notify("textDocument/publishDiagnostics",
           {{"uri", uri}, {"version", d.version}, {"diagnostics", diagnosticlist(uri, d)}});
}

json Server::State::diagnosticlist(const std::string &uri, Document &d)
{
    json list = json::array();
    auto add = [&](const CheckDiagnostic &e, int severity) {
        SourceRange r = e.range;
        json item = {{"range", range(d, r)},
                     {"severity", severity},
                     {"code", e.number},
                     {"source", "quorliand"},
                     {"message", e.message}};
        if (face::errorentry(e.number) != nullptr)
            item["codeDescription"] = {{"href", face::errorurl(e.number)}};
        std::vector<std::string> lines = e.related;
        lines.insert(lines.end(), e.notes.begin(), e.notes.end());
        if (related && (!lines.empty() || !e.locations.empty())) {
            // The follow-up lines and explanations at the error itself, then
            // the other places it concerns at theirs.
            json info = json::array();
            for (const std::string &l : lines)
                info.push_back({{"location", location(uri, d, r)}, {"message", l}});
            for (const CheckLocation &l : e.locations)
                info.push_back({{"location", location(uri, d, l.range)}, {"message", l.message}});
            item["relatedInformation"] = std::move(info);
        } else {
            for (const std::string &l : lines)
                item["message"] = item["message"].get<std::string>() + "\n" + l;
        }
        list.push_back(std::move(item));
    };
    for (const CheckDiagnostic &e : d.result.diagnostics)
        add(e, 1);
    for (const CheckDiagnostic &e : d.result.warnings)
        add(e, 2);
    if (d.result.status == CHECK_NOMEM)
        list.push_back({{"range", range(d, {0, 0})},
                        {"severity", 1},
                        {"source", "quorliand"},
                        {"message", "the check ran out of memory: " + d.result.fault}});
    return list;
}

void Server::State::change(Document &d, const json &changes)
{
    if (!changes.is_array())
        badparams("contentChanges is not an array");
    // All or none: every change is read before the first is made, and they
    // are made on a copy of the text, which replaces the text only once all
    // are made (memory may run out on the way).
    for (const json &c : changes) {
        text(c, "text");
        if (c.contains("range") && !c["range"].is_null())
            for (const char *end : {"start", "end"}) {
                const json &p = member(member(c, "range"), end);
                natural(p, "line");
                natural(p, "character");
            }
    }
    std::string now = d.text;
    std::optional<face::TextIndex> lines;
    for (const json &c : changes) {
        std::string t = text(c, "text");
        if (c.contains("range") && !c["range"].is_null()) {
            const json &r = member(c, "range");
            if (!lines)
                lines.emplace(now);
            auto at = [&](const json &pos) {
                face::LinePos p{natural(pos, "line"), natural(pos, "character")};
                return utf8 ? lines->byteoffset(p) : lines->offset(p);
            };
            long a = at(member(r, "start"));
            long b = at(member(r, "end"));
            if (b < a)
                std::swap(a, b);
            now.replace(a, b - a, t);
        } else {
            now = std::move(t);
        }
        lines.reset();
    }
    d.text.swap(now);
    d.lines.reset();
    d.dirty = true;
}

// ---- Messages ----------------------------------------------------------------

void Server::State::runbatch()
{
    std::vector<Frame> batch;
    batch.swap(queue);
    // Each frame as a message, or as the fault to answer in its place: the
    // answers go out in the order of the frames.
    struct Message {
        json m;
        int fault = 0; // a JSON-RPC error code to answer, or LOGGED
        std::string what;
    };
    std::vector<Message> msgs;
    std::set<std::string> cancelled;
    // Memory that runs out while a message is read costs that message: the
    // messages lost so are counted, and the user told before the others are
    // handled.
    long unread = reader.takedropped() + (dropped ? 1 : 0);
    dropped = false;
    try {
        msgs.reserve(batch.size() + 1);
    } catch (const std::bad_alloc &) {
    }
    for (Frame &f : batch) try {
        if (!f.ok) {
            // A message refused for its size may be an open or an edit:
            // the user is told, the client answered as for a parse error.
            if (f.large)
                msgs.push_back({json(), SHOWN, f.body + " (quorliand --max-size)"});
            msgs.push_back({json(), f.large ? INVALID_REQUEST : LOGGED, "bad frame: " + f.body});
            continue;
        }
        // No message of the protocol nests deeply; one that does is refused
        // before it is parsed, as the JSON library parses, copies and frees
        // by recursion.
        if (nesting(f.body) > MAXNESTING) {
            msgs.push_back({json(), INVALID_REQUEST, "nested too deeply"});
            continue;
        }
        json m = json::parse(f.body, nullptr, false);
        if (m.is_discarded()) {
            // A document that is not UTF-8 is read with its stray bytes
            // replaced, and a lone surrogate escape (what a client's JSON
            // writer makes of half a character) as U+FFFD, so that it is
            // still checked; anything else that is not JSON gets the parse
            // error.
            std::string fixed = face::utf8(f.body);
            bool stray = fixed != f.body;
            std::string unpaired = lonesurrogates(fixed);
            if (unpaired != fixed || stray)
                m = json::parse(unpaired, nullptr, false);
            if (m.is_discarded()) {
                msgs.push_back({json(), PARSE_ERROR, "invalid JSON"});
                continue;
            }
            if (stray)
                msgs.push_back({json(), -1,
                                "a message was not valid UTF-8: its stray bytes were "
                                "replaced by U+FFFD"});
        }
        if (m.is_object() && m.contains("method") && is(m["method"], "$/cancelRequest") &&
            m.contains("params") && m["params"].is_object() && m["params"].contains("id") &&
            (m["params"]["id"].is_string() || m["params"]["id"].is_number_integer()))
            cancelled.insert(m["params"]["id"].dump());
        msgs.push_back({std::move(m), 0, ""});
    } catch (const std::bad_alloc &) {
        unread++;
    }
    if (unread > 0)
        nomem(std::to_string(unread) + (unread == 1 ? " message was" : " messages were") +
              " not read");
    for (const Message &msg : msgs) try {
        if (ended)
            break;
        if (msg.fault == SHOWN)
            notify("window/showMessage", {{"type", 1}, {"message", msg.what}});
        else if (msg.fault == LOGGED)
            log(msg.what.rfind("bad frame", 0) == 0 ? 1 : 2, msg.what);
        else if (msg.fault != 0)
            fail(nullptr, msg.fault, msg.what);
        else
            handle(msg.m, cancelled);
    } catch (const std::bad_alloc &) {
        nomem("a message was not answered");
    }
    // What changed is checked once, in its latest version.
    for (auto &[uri, d] : docs) try {
        if (d.dirty && !ended)
            check(uri, d);
    } catch (const std::bad_alloc &) {
        nomem("the diagnostics of a text were not sent; they are with the next message");
    }
}

void Server::State::handle(const json &m, const std::set<std::string> &cancelled)
{
    bool hasid = m.is_object() && m.contains("id");
    if (hasid && !m["id"].is_string() && !m["id"].is_number_integer()) {
        fail(nullptr, INVALID_REQUEST, "the id must be an integer or a string");
        return;
    }
    json id = hasid ? m["id"] : json(nullptr);
    if (!m.is_object() || !m.contains("jsonrpc") || !is(m["jsonrpc"], "2.0")) {
        fail(id, INVALID_REQUEST, "not a JSON-RPC 2.0 message");
        return;
    }
    if (!m.contains("method")) {
        // A response: the server sends no requests, so none is awaited.
        if (!hasid || (!m.contains("result") && !m.contains("error")))
            fail(id, INVALID_REQUEST, "a message without a method");
        return;
    }
    if (!m["method"].is_string()) {
        if (hasid)
            fail(id, INVALID_REQUEST, "the method is not a string");
        return;
    }
    std::string method = m["method"].get<std::string>();
    static const json none = json::object();
    const json &params = m.contains("params") ? m["params"] : none;
    if (!hasid) {
        try {
            notification(method, params);
        } catch (const Failure &f) {
            log(1, method + ": " + f.message);
        } catch (const json::exception &e) {
            log(1, method + ": " + e.what());
        } catch (const std::bad_alloc &) {
            nomem(method + " was not done");
        }
        return;
    }
    if (cancelled.count(id.dump())) {
        fail(id, REQUEST_CANCELLED, "cancelled");
        return;
    }
    try {
        request(method, id, params);
    } catch (const Failure &f) {
        fail(id, f.code, f.message);
    } catch (const Refusal &f) {
        fail(id, REQUEST_FAILED, f.message);
    } catch (const json::exception &e) {
        fail(id, INVALID_PARAMS, e.what());
    } catch (const std::bad_alloc &) {
        fail(id, REQUEST_FAILED, "memory exhausted");
    } catch (const std::exception &e) {
        fail(id, INTERNAL_ERROR, e.what());
    }
}

void Server::State::request(const std::string &method, const json &id, const json &params)
{
    if (method == "initialize") {
        if (initialized)
            throw Failure{INVALID_REQUEST, "initialize was already received"};
        reply(id, initialize(params));
        return;
    }
    if (!initialized)
        throw Failure{NOT_INITIALIZED, "the server has not been initialized"};
    if (shutdown)
        throw Failure{INVALID_REQUEST, "the server is shutting down"};
    if (method == "shutdown") {
        shutdown = true;
        reply(id, nullptr);
    } else if (method == "textDocument/definition") {
        reply(id, definition(params));
    } else if (method == "textDocument/references") {
        reply(id, references(params));
    } else if (method == "textDocument/hover") {
        reply(id, hover(params));
    } else if (method == "textDocument/documentSymbol") {
        reply(id, symbols(params));
    } else if (method == "textDocument/codeAction") {
        // the quick fixes of features.h, then the references that make each
        // "Not accepted" accepted, searched now; a cancel read meanwhile
        // ends the request
        json answer = further(method, params);
        if (std::optional<json> a = citeactions(params, id)) {
            for (json &x : *a)
                answer.push_back(std::move(x));
            reply(id, std::move(answer));
        } else {
            fail(id, REQUEST_CANCELLED, "cancelled");
        }
    } else if (method == "textDocument/completion") {
        reply(id, completion(params));
    } else if (json answer = further(method, params); !answer.is_discarded()) {
        reply(id, std::move(answer));
    } else {
        throw Failure{METHOD_NOT_FOUND, "unknown method: " + method};
    }
}

void Server::State::notification(const std::string &method, const json &params)
{
    if (method == "exit") {
        ended = true;
        status = shutdown ? 0 : 1;
        return;
    }
    if (!initialized || shutdown)
        return;
    if (method == "textDocument/didOpen") {
        const json &td = member(params, "textDocument");
        Document d;
        d.text = text(td, "text");
        if (td.contains("version") && td["version"].is_number_integer())
            d.version = td["version"].get<long>();
        docs[text(td, "uri")] = std::move(d);
    } else if (method == "textDocument/didChange") {
        const json &td = member(params, "textDocument");
        std::string uri = text(td, "uri");
        auto it = docs.find(uri);
        if (it == docs.end()) {
            log(2, "change of a document not open: " + uri);
            return;
        }
        change(it->second, member(params, "contentChanges"));
        if (td.contains("version") && td["version"].is_number_integer())
            it->second.version = td["version"].get<long>();
    } else if (method == "textDocument/didSave") {
        std::string uri = text(member(params, "textDocument"), "uri");
        auto it = docs.find(uri);
        if (it != docs.end() && params.contains("text") && params["text"].is_string() &&
            params["text"].get<std::string>() != it->second.text) {
            it->second.text = params["text"].get<std::string>();
            it->second.lines.reset();
            it->second.dirty = true;
        }
    } else if (method == "workspace/didChangeConfiguration") {
        if (params.contains("settings"))
            settle({{"initializationOptions", params["settings"].value("quorliand", json())}});
    } else if (method == "textDocument/didClose") {
        std::string uri = text(member(params, "textDocument"), "uri");
        extras.tokens.erase(uri);
        auto it = docs.find(uri);
        if (it != docs.end()) {
            std::string cleared = framed(
                {{"jsonrpc", "2.0"},
                 {"method", "textDocument/publishDiagnostics"},
                 {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
            docs.erase(it);
            sink(cleared);
        }
    }
    // initialized, $/cancelRequest, $/setTrace and every other notification:
    // nothing to do.
}

// ---- Requests ----------------------------------------------------------------

json Server::State::initialize(const json &params)
{
    if (!params.is_object())
        badparams("params is not an object");
    json caps = params.value("capabilities", json::object());
    if (!caps.is_object())
        caps = json::object();
    auto at = [&](std::initializer_list<const char *> path) {
        const json *v = &caps;
        for (const char *k : path) {
            if (!v->is_object() || !v->contains(k))
                return json();
            v = &(*v)[k];
        }
        return *v;
    };
    json offered = at({"general", "positionEncodings"});
    utf8 = false;
    if (offered.is_array())
        for (const json &e : offered)
            if (is(e, "utf-8"))
                utf8 = true;
    related = at({"textDocument", "publishDiagnostics", "relatedInformation"}) == true;
    settle(params);
    json formats = at({"textDocument", "hover", "contentFormat"});
    markdown = formats.is_array() && !formats.empty() && is(formats[0], "markdown");
    initialized = true;
    return {{"capabilities",
             {{"positionEncoding", utf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync",
               {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"hoverProvider", true},
              {"documentSymbolProvider", true},
              {"completionProvider", {{"triggerCharacters", {" ", ","}}}},
              {"inlayHintProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
              {"renameProvider", {{"prepareProvider", true}}},
              {"documentHighlightProvider", true},
              {"foldingRangeProvider", true},
              {"selectionRangeProvider", true},
              {"workspaceSymbolProvider", true},
              {"diagnosticProvider", {{"interFileDependencies", false}, {"workspaceDiagnostics", false}}},
              {"semanticTokensProvider",
               {{"legend", semantictokenslegend()}, {"full", {{"delta", true}}}, {"range", false}}}}},
            {"serverInfo", {{"name", "quorliand"}, {"version", QUOR_VERSION}}}};
}

// The _PREVIOUS at off that denotes a statement, or null.
static const CheckReference *previousat(const CheckResult &r, long off)
{
    // References with a negative symbol name no symbol, and symbolat passes over them. Those with
    // an empty target denote nothing and are skipped here.
    for (const CheckReference &ref : r.references)
        if (ref.symbol < 0 && ref.target.end > ref.target.start && touches(ref.range, off))
            return &ref;
    return nullptr;
}

json Server::State::definition(const json &params)
{
    std::string uri = text(member(params, "textDocument"), "uri");
    Document &d = doc(params);
    long off = offset(d, member(params, "position"));
    const CheckResult &r = d.withindex();
    // Asked first, because such a reference has no entry in symbols; its target is the range of
    // the statement itself.
    if (const CheckReference *p = previousat(r, off))
        return location(uri, d, p->target);
    int s = symbolat(r, off);
    // Covers both -1 and a number beyond the list. The null result tells the client that there is
    // no definition.
    if (s < 0 || static_cast<size_t>(s) >= r.symbols.size())
        return nullptr;
    return location(uri, d, r.symbols[s].range);
}

json Server::State::references(const json &params)
{
    std::string uri = text(member(params, "textDocument"), "uri");
    Document &d = doc(params);
    long off = offset(d, member(params, "position"));
    bool decl = true;
    if (params.contains("context") && params["context"].is_object())
        decl = params["context"].value("includeDeclaration", true);
    const CheckResult &r = d.withindex();
    int s = symbolat(r, off);
    json list = json::array();
    if (s < 0 || static_cast<size_t>(s) >= r.symbols.size())
        return list;
    if (decl)
        list.push_back(location(uri, d, r.symbols[s].range));
    for (const CheckReference &ref : r.references)
        if (ref.symbol == s)
            list.push_back(location(uri, d, ref.range));
    for (const SourceRange &u : reservedreferences(view(uri, d), s))
        list.push_back(location(uri, d, u));
    return list;
}

static const char *kindname(SymbolKind k)
{
    switch (k) {
    case SYM_LABEL: return "label";
    case SYM_CONSTANT: return "constant";
    case SYM_VARIABLE: return "variable";
    case SYM_RESERVATION: return "reserved variable";
    }
    return "name";
}

// What the now reasoning that begins at start proves; empty for none.
static std::string nowproves(const CheckResult &r, long start)
{
    for (const CheckThesis &p : r.proved)
        if (p.range.start == start)
            return p.thesis;
    return "";
}

// The innermost now reasoning around off, or null.
static const CheckThesis *innermostnow(const CheckResult &r, long off)
{
    const CheckThesis *best = nullptr;
    for (const CheckThesis &p : r.proved)
        if (p.range.start <= off && off < p.range.end && (!best || p.range.start >= best->range.start))
            best = &p;
    return best;
}

json Server::State::hover(const json &params)
{
    Document &d = doc(params);
    long off = offset(d, member(params, "position"));
    const CheckResult &r = d.withindex();
    std::string value;
    std::optional<SourceRange> at;
    auto code = [&](const std::string &s) { return markdown ? "```\n" + s + "\n```" : s; };
    int s = symbolat(r, off);
    if (const CheckReference *p = previousat(r, off)) {
        at = p->range;
        value = code(oneline(d.text.substr(p->target.start, p->target.end - p->target.start)));
    } else if (s >= 0 && static_cast<size_t>(s) < r.symbols.size()) {
        const CheckSymbol &sym = r.symbols[s];
        for (const CheckReference &ref : r.references)
            if (ref.symbol == s && touches(ref.range, off))
                at = ref.range;
        if (!at)
            at = sym.range;
        std::string proves = sym.kind == SYM_LABEL ? nowproves(r, sym.range.start) : "";
        if (!proves.empty())
            value = code(sym.name + ": " + proves) + "\n\n" + "proved by its now reasoning";
        else if (sym.kind == SYM_LABEL)
            value = code(sym.name + ": " + sym.detail);
        else
            value = code(sym.name + (sym.type.empty() ? "" : " being " + sym.type)) + "\n\n" +
                    kindname(sym.kind);
    }
    // The thesis that remains at the position, as every face shows it.
    const CheckThesis *best = face::thesisat(r, off);
    // a code fence begins a line of its own
    std::string lead = markdown ? ":\n" : ": ";
    if (best) {
        if (!value.empty())
            value += markdown ? "\n\n---\n\n" : "\n\n";
        value += "thesis" + lead + code(best->thesis);
    } else if (const CheckThesis *now = innermostnow(r, off)) {
        // a now has no thesis: what it proves stands in its place
        if (!value.empty())
            value += markdown ? "\n\n---\n\n" : "\n\n";
        value += "this now proves" + lead + code(now->thesis);
    }
    if (value.empty())
        return nullptr;
    json h = {{"contents", {{"kind", markdown ? "markdown" : "plaintext"}, {"value", value}}}};
    if (at)
        h["range"] = range(d, *at);
    return h;
}

// The protocol's symbol kinds for the parts of the outline.
static int outlinekind(OutlineKind k)
{
    switch (k) {
    case OUTLINE_ENVIRON:
    case OUTLINE_BEGIN: return 3; // Namespace
    case OUTLINE_AXIOM: return 14; // Constant
    case OUTLINE_STATEMENT: return 7; // Property
    case OUTLINE_PROOF:
    case OUTLINE_NOW: break;
    }
    return 12; // Function: a proof or a now
}

json Server::State::symbols(const json &params)
{
    Document &d = doc(params);
    std::function<json(const std::vector<CheckOutline> &)> walk =
        [&](const std::vector<CheckOutline> &items) {
            json list = json::array();
            for (const CheckOutline &o : items) {
                std::string name = !o.label.empty() ? o.label : outlinekindname(o.kind);
                if (o.label.empty() && (o.kind == OUTLINE_STATEMENT || o.kind == OUTLINE_AXIOM) &&
                    !o.detail.empty())
                    name = oneline(o.detail);
                if (name.size() > 80)
                    name = name.substr(0, 77) + "...";
                json item = {{"name", name},
                             {"kind", outlinekind(o.kind)},
                             {"range", range(d, o.range)},
                             {"selectionRange", range(d, o.range)},
                             {"children", walk(o.children)}};
                if (!o.detail.empty())
                    item["detail"] = oneline(o.detail);
                list.push_back(std::move(item));
            }
            return list;
        };
    json list = walk(d.withindex().outline);
    adddeclarations(view(text(member(params, "textDocument"), "uri"), d), list);
    return list;
}

json Server::State::completion(const json &params)
{
    Document &d = doc(params);
    long off = offset(d, member(params, "position"));
    json items = json::array();
    const CheckResult &r = d.withindex();
    if (!face::injustification(r, d.text, off) || incomment(d.text, off))
        return items;
    std::set<std::string> seen;
    // The labels of the statements whose proof holds the position: those
    // cannot be cited there.
    std::set<long> own;
    std::function<void(const std::vector<CheckOutline> &)> walk =
        [&](const std::vector<CheckOutline> &items) {
            for (const CheckOutline &o : items)
                if (inside(o.range, off)) {
                    if (!o.label.empty())
                        own.insert(o.range.start);
                    walk(o.children);
                }
        };
    walk(r.outline);
    // The newest label of each name that is visible here, nearest first.
    for (int i : labelsnear(r, off)) {
        const CheckSymbol &s = r.symbols[i];
        if (own.count(s.range.start) || !seen.insert(s.name).second)
            continue;
        char rank[16];
        snprintf(rank, sizeof rank, "%08zu", items.size());
        items.push_back(
            {{"label", s.name}, {"kind", 18}, {"detail", oneline(s.detail)}, {"sortText", rank}});
    }
    return items;
}

// ---- The further requests (requests.h) ------------------------------------------

DocView Server::State::view(const std::string &uri, Document &d)
{
    return DocView{uri,
                   d.text,
                   d.withindex(),
                   utf8,
                   [this, &d](const SourceRange &r) { return range(d, r); },
                   [this, &d](const json &p) { return offset(d, p); }};
}

// What the client is and asks for beyond its capabilities: Neovim declares
// related information but shows none, so the explanations go into the
// message; initializationOptions may say either way, and set the length of
// the theses in inlay hints.
void Server::State::settle(const json &params)
{
    json info = params.value("clientInfo", json::object());
    if (info.is_object() && info.value("name", "") == "Neovim")
        related = false;
    json o = params.value("initializationOptions", json::object());
    if (o.is_object()) {
        if (o.contains("explanationsInMessage") && o["explanationsInMessage"].is_boolean())
            related = !o["explanationsInMessage"].get<bool>() &&
                      (related || o.value("relatedInformation", false) == true);
        if (o.contains("thesisLength") && o["thesisLength"].is_number_unsigned())
            extras.hintlength = std::clamp<size_t>(o["thesisLength"].get<size_t>(), 8, 10000);
    }
    extras.utf8 = utf8;
    auto path = [](const std::string &uri) {
        if (uri.rfind("file://", 0) != 0)
            return std::string();
        std::string p;
        for (size_t i = 7; i < uri.size(); i++) {
            if (uri[i] == '%' && i + 2 < uri.size() && isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
                isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
                p += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                p += uri[i];
            }
        }
        return p;
    };
    if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array()) {
        for (const json &f : params["workspaceFolders"])
            if (f.is_object() && f.contains("uri") && f["uri"].is_string())
                if (std::string p = path(f["uri"].get<std::string>()); !p.empty())
                    extras.folders.push_back(p);
    } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
        if (std::string p = path(params["rootUri"].get<std::string>()); !p.empty())
            extras.folders.push_back(p);
    }
}

// The requests of features.h; a discarded value for a method none answers.
json Server::State::further(const std::string &method, const json &params)
{
    static const std::set<std::string> methods = {
        "textDocument/inlayHint",         "textDocument/codeAction",
        "textDocument/semanticTokens/full", "textDocument/semanticTokens/full/delta",
        "textDocument/prepareRename",     "textDocument/rename",
        "textDocument/documentHighlight", "textDocument/foldingRange",
        "textDocument/selectionRange",    "textDocument/diagnostic",
        "workspace/symbol"};
    if (!methods.count(method))
        return json::value_t::discarded;
    if (method == "workspace/symbol") {
        std::vector<DocView> open;
        for (auto &[uri, d] : docs) {
            if (d.dirty)
                check(uri, d);
            open.push_back(view(uri, d));
        }
        json q = params.is_object() ? params.value("query", json("")) : json("");
        return workspacesymbols(open, extras, q.is_string() ? q.get<std::string>() : "");
    }
    std::string uri = text(member(params, "textDocument"), "uri");
    Document &d = doc(params);
    if (method == "textDocument/diagnostic")
        return {{"kind", "full"}, {"items", diagnosticlist(uri, d)}};
    DocView v = view(uri, d);
    if (method == "textDocument/inlayHint") {
        const json &r = member(params, "range");
        return inlayhints(v, {offset(d, member(r, "start")), offset(d, member(r, "end"))},
                          extras.hintlength);
    }
    if (method == "textDocument/codeAction")
        return codeactions(v, params);
    if (method == "textDocument/semanticTokens/full")
        return semantictokens(v, extras);
    if (method == "textDocument/semanticTokens/full/delta")
        return semantictokensdelta(v, extras, text(params, "previousResultId"));
    if (method == "textDocument/prepareRename")
        return preparerename(v, offset(d, member(params, "position")));
    if (method == "textDocument/rename")
        return rename(v, offset(d, member(params, "position")), text(params, "newName"));
    if (method == "textDocument/documentHighlight")
        return highlights(v, offset(d, member(params, "position")));
    if (method == "textDocument/foldingRange")
        return foldingranges(v);
    const json &positions = member(params, "positions");
    if (!positions.is_array())
        badparams("positions is not an array");
    return selectionranges(v, positions);
}

// ---- The server ----------------------------------------------------------------

Server::Server(Sink sink) : s(std::make_unique<State>())
{
    s->sink = std::move(sink);
}

Server::~Server() = default;

void Server::poller(std::function<void()> readready)
{
    s->poll = std::move(readready);
}

// ---- The quick fix "cite A3, C7" -----------------------------------------------

std::optional<json> Server::State::citeactions(const json &params, const json &id)
{
    std::string uri = text(member(params, "textDocument"), "uri");
    Document &d = doc(params);
    if (!wantsquickfix(params))
        return json::array();
    const json &at = member(params, "range");
    long from = offset(d, member(at, "start")), to = offset(d, member(at, "end"));
    std::optional<std::vector<CiteFix>> fixes =
        citefixes(d.text, from, to, [&] { return cancelsent(id); });
    if (!fixes)
        return std::nullopt;
    json actions = json::array();
    for (const CiteFix &f : *fixes) {
        json diagnostic = {{"range", range(d, f.diagnostic.range)},
                           {"severity", 1},
                           {"code", f.diagnostic.number},
                           {"source", "quorliand"},
                           {"message", f.diagnostic.message}};
        json change = {{"range", range(d, f.suggestion.edit)}, {"newText", f.suggestion.text}};
        actions.push_back({{"title", citetitle(f.suggestion)},
                           {"kind", "quickfix"},
                           {"isPreferred", f.preferred},
                           {"diagnostics", json::array({diagnostic})},
                           {"edit", {{"changes", {{uri, json::array({change})}}}}}});
    }
    return actions;
}

// Whether the client has cancelled request id since its batch was read.
bool Server::State::cancelsent(const json &id)
{
    if (poll)
        poll();
    for (const Frame &f : queue) {
        if (!f.ok || f.body.find("$/cancelRequest") == std::string::npos)
            continue;
        json m = json::parse(f.body, nullptr, false);
        if (m.is_object() && m.value("method", json()) == "$/cancelRequest" &&
            m.contains("params") && m["params"].is_object() && m["params"].contains("id") &&
            m["params"]["id"] == id)
            return true;
    }
    return false;
}

void Server::limit(long maxframe)
{
    s->reader.limit(maxframe);
}

void Server::feed(std::string_view bytes)
{
    // Bytes that cannot be held are tried again, then without the frame
    // held unfinished, which is lost; then they are lost too, and the reader
    // looks for the next header.  The user is told with the next batch.
    for (int attempt = 0;; attempt++) {
        try {
            s->reader.feed(bytes, s->queue);
            return;
        } catch (const std::bad_alloc &) {
            if (attempt == 2) {
                s->dropped = true;
                s->reader.lose();
                return;
            }
            if (attempt == 1)
                s->reader.lose();
        }
    }
}

// For the end of the input. What it adds to the queue is handled only by a run after it.
void Server::finish()
{
    s->reader.finish(s->queue);
}

void Server::run()
{
    s->runbatch();
    face::refillreserve();
}

bool Server::ended() const
{
    return s->ended;
}

int Server::status() const
{
    return s->status;
}

long Server::checks() const
{
    return s->checks;
}

// Frames read but not yet handled; run takes the whole queue at its start.
size_t Server::pending() const
{
    return s->queue.size();
}

} // namespace lsp
