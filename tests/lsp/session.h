// A client for the server's tests: frames messages into a Server, runs it
// and keeps what comes back, decoded.
#pragma once

#include "lsp/lsp.h"
#include "face/textpos.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using json = nlohmann::json;

// Puts the base protocol's header before a body. The length counts bytes, not characters, which is
// what size() gives: "{}" becomes "Content-Length: 2", an empty line and the body.
inline std::string frame(const std::string &body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Opened in binary so that line ends reach the test unchanged; a file that can't be opened gives
// an empty string.
inline std::string readfile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// out gathers the decoded messages in order of arrival and is not emptied between requests. It is
// declared before server, so it exists before the callback can run and outlives it. The callback
// holds this, so a Session must stay where it was built.
struct Session {
    std::vector<json> out;
    // Expects one complete frame per call, with Content-Length as its sole header. A failed ASSERT
    // leaves the lambda, and that message is not kept.
    lsp::Server server{[this](std::string_view m) {
        size_t at = m.find("\r\n\r\n");
        ASSERT_NE(at, std::string_view::npos);
        std::string head(m.substr(0, at));
        std::string body(m.substr(at + 4));
        ASSERT_EQ(head, "Content-Length: " + std::to_string(body.size()));
        out.push_back(json::parse(body));
    }};
    int nextid = 1;

    // Takes bytes as they are, so a test can also feed split or malformed frames. Nothing here
    // runs the server.
    void raw(const std::string &bytes) { server.feed(bytes); }
    void send(const json &m) { raw(frame(m.dump())); }
    // The id returned is the key for response(), result() and errorcode() once the server has run.
    int request(const std::string &method, const json &params)
    {
        int id = nextid++;
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return id;
    }
    void notify(const std::string &method, const json &params)
    {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    // The response to request id among what came back (null when none).
    json response(int id) const
    {
        // The method test passes over requests the server itself sends, whose ids may equal one of
        // ours.
        for (const json &m : out)
            if (m.contains("id") && m["id"] == id && !m.contains("method"))
                return m;
        return nullptr;
    }
    // A result that is null passes, but an error response fails the test and then yields null.
    json result(int id) const
    {
        json r = response(id);
        EXPECT_TRUE(r.contains("result")) << r.dump();
        return r.value("result", json());
    }
    // Gives 0, after recording a failure, when the response carries no error.
    int errorcode(int id) const
    {
        json r = response(id);
        EXPECT_TRUE(r.contains("error")) << r.dump();
        return r.contains("error") ? r["error"].value("code", 0) : 0;
    }
    std::vector<json> notifications(const std::string &method) const
    {
        std::vector<json> v;
        for (const json &m : out)
            if (m.value("method", "") == method)
                v.push_back(m["params"]);
        return v;
    }
    // The diagnostics last published for uri.
    json diagnostics(const std::string &uri) const
    {
        // Later publications for a uri replace earlier ones; null stays when there was none.
        json last;
        for (const json &p : notifications("textDocument/publishDiagnostics"))
            if (p["uri"] == uri)
                last = p;
        return last;
    }
    // Queues the request and the notification that must follow it, then handles both in one run.
    json initialize(json caps = json::object())
    {
        int id = request("initialize", {{"processId", nullptr}, {"capabilities", caps}});
        notify("initialized", json::object());
        server.run();
        return result(id);
    }
    // Queues the text without running the server; call server.run() before reading diagnostics.
    void open(const std::string &uri, const std::string &text, int version = 1)
    {
        notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", uri}, {"languageId", "quorliand"}, {"version", version}, {"text", text}}}});
    }
    static json at(long line, long character) { return {{"line", line}, {"character", character}}; }
    static json doc(const std::string &uri) { return {{"uri", uri}}; }
    static json pos(const std::string &uri, long line, long character)
    {
        return {{"textDocument", doc(uri)}, {"position", at(line, character)}};
    }
};
