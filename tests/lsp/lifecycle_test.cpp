// The lifecycle and the JSON-RPC layer: what the server answers to every
// kind of message, well-formed or not.
#include "session.h"

TEST(Lifecycle, InitializeNegotiatesThePositionEncoding)
{
    struct Case {
        // What the client lists as its encodings; null stands for a client that says nothing about
        // them.
        json offered;
        const char *want;
    };
    // UTF-16 is the answer whenever nothing usable is offered. In the third case utf-32 comes
    // first in the list but is passed over, and utf-8 is taken ahead of utf-16.
    const Case cases[] = {
        {nullptr, "utf-16"},
        {json::array({"utf-16"}), "utf-16"},
        {json::array({"utf-32", "utf-8", "utf-16"}), "utf-8"},
        {"utf-8", "utf-16"}, // not a list: ignored
    };
    // Each case needs a session of its own, because a second initialize in the same session is
    // refused.
    for (const Case &c : cases) {
        Session s;
        json caps = json::object();
        // The member is left out altogether for null, not sent as a null value.
        if (!c.offered.is_null())
            caps["general"]["positionEncodings"] = c.offered;
        json r = s.initialize(caps);
        EXPECT_EQ(r["capabilities"]["positionEncoding"], c.want) << c.offered.dump();
        EXPECT_EQ(r["serverInfo"]["name"], "quorliand");
        for (const char *p : {"definitionProvider", "referencesProvider", "hoverProvider",
                              "documentSymbolProvider", "completionProvider"})
            EXPECT_TRUE(r["capabilities"].contains(p)) << p;
        // In the protocol 2 means incremental changes: the client may send edited ranges instead
        // of the whole text.
        EXPECT_EQ(r["capabilities"]["textDocumentSync"]["change"], 2);
    }
}

TEST(Lifecycle, ShutdownAndExit)
{
    {
        Session s;
        s.initialize();
        int id = s.request("shutdown", nullptr);
        s.server.run();
        EXPECT_TRUE(s.result(id).is_null());
        // After shutdown, requests are refused and exit ends with 0.
        int later = s.request("textDocument/hover", Session::pos("file:///a", 0, 0));
        // The hover request and exit wait in the same batch, so the refusal must be written before
        // exit ends the session.
        s.notify("exit", nullptr);
        s.server.run();
        EXPECT_EQ(s.errorcode(later), -32600);
        EXPECT_TRUE(s.server.ended());
        EXPECT_EQ(s.server.status(), 0);
    }
    {
        // Exit without a shutdown before it: the session ends all the same, but with status 1.
        Session s;
        s.initialize();
        s.notify("exit", nullptr);
        // Nothing after exit is handled.
        int id = s.request("shutdown", nullptr);
        s.server.run();
        EXPECT_TRUE(s.server.ended());
        EXPECT_EQ(s.server.status(), 1);
        EXPECT_TRUE(s.response(id).is_null());
    }
}

TEST(Lifecycle, BeforeInitialize)
{
    Session s;
    int id = s.request("textDocument/hover", Session::pos("file:///a", 0, 0));
    // A notification has no id to answer, so an early didOpen can't be refused like the hover
    // request; it is dropped, which shows as no diagnostics being published.
    s.open("file:///a", "environ begin");
    s.server.run();
    EXPECT_EQ(s.errorcode(id), -32002);
    EXPECT_TRUE(s.notifications("textDocument/publishDiagnostics").empty());
    s.initialize();
    // Initialize is accepted once; the repeat gets the invalid request error, not a second set of
    // capabilities.
    int again = s.request("initialize", {{"capabilities", json::object()}});
    s.server.run();
    EXPECT_EQ(s.errorcode(again), -32600);
}

TEST(Lifecycle, MalformedMessagesAreAnsweredOrIgnored)
{
    // All cases share one session, so each also shows that the server survived the malformed input
    // before it. Their order therefore matters when one fails.
    Session s;
    s.initialize();
    size_t before = s.out.size();
    struct Case {
        const char *name;
        std::string bytes;
        int code; // the error code of a response with a null id; 0: none
    };
    // Where a code is given, the answer has a null id even if the message carried one: the deeply
    // nested request has id 1 but is refused without it.
    const Case cases[] = {
        {"invalid JSON", frame("{\"jsonrpc\": \"2.0\", "), -32700},
        {"not an object", frame("[1, 2]"), -32600},
        {"no jsonrpc member", frame(R"({"id": 5, "method": "shutdown"})"), 0},
        {"an id that is an object", frame(R"({"jsonrpc":"2.0","id":{},"method":"x"})"), -32600},
        {"no method and no result", frame(R"({"jsonrpc":"2.0"})"), -32600},
        {"a method that is not a string (notification)", frame(R"({"jsonrpc":"2.0","method":7})"),
         0},
        {"a response to nothing", frame(R"({"jsonrpc":"2.0","id":99,"result":null})"), 0},
        {"an unknown notification", frame(R"({"jsonrpc":"2.0","method":"$/unknown"})"), 0},
        {"a cancel of nothing",
         frame(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}})"), 0},
        {"a bad frame", "Content-Length: x\r\n\r\n", 0},
        // Found by hand: nesting deep enough to overflow the stack of a
        // recursive parse, copy or free.
        {"nested too deeply",
         frame(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":)" +
               std::string(200000, '[') + std::string(200000, ']') + "}"),
         -32600},
    };
    for (const Case &c : cases) {
        // Drops the output of initialize and of earlier cases, so that the answers counted below
        // belong to this case alone.
        s.out.clear();
        s.raw(c.bytes);
        s.server.run();
        std::vector<json> answers;
        // Responses have no method member; what has one is a notification, such as a log message,
        // and doesn't count as an answer.
        for (const json &m : s.out)
            if (!m.contains("method"))
                answers.push_back(m);
        if (c.code == 0) {
            // At most a log message; "no jsonrpc member" is answered by id.
            for (const json &m : answers)
                EXPECT_EQ(m["error"]["code"], -32600) << c.name;
        } else {
            // The lines below index the first answer, so the test has to stop here if there is
            // none.
            ASSERT_EQ(answers.size(), 1u) << c.name;
            EXPECT_TRUE(answers[0]["id"].is_null()) << c.name;
            EXPECT_EQ(answers[0]["error"]["code"], c.code) << c.name;
        }
    }
    (void)before;
    // And the server goes on serving.
    int id = s.request("shutdown", nullptr);
    s.server.run();
    EXPECT_TRUE(s.result(id).is_null());
}

TEST(Lifecycle, RequestErrors)
{
    Session s;
    s.initialize();
    // The document is open, so the cases that name it fail for their method or their parameters
    // and not because it is unknown.
    s.open("file:///a", "environ\nbegin\n");
    struct Case {
        const char *method;
        json params;
        int code;
    };
    // An unknown method gives -32601, parameters of the wrong shape -32602, and a well-formed
    // request for a document that isn't open -32803. The hover cases lack a position, have a
    // negative line, or have a line that is not a whole number.
    const Case cases[] = {
        {"textDocument/formatting", {{"textDocument", Session::doc("file:///a")}}, -32601},
        {"$/unknownRequest", nullptr, -32601},
        {"textDocument/hover", Session::pos("file:///never-opened", 0, 0), -32803},
        {"textDocument/hover", {{"textDocument", Session::doc("file:///a")}}, -32602},
        {"textDocument/hover", Session::pos("file:///a", -1, 0), -32602},
        {"textDocument/hover",
         {{"textDocument", Session::doc("file:///a")},
          {"position", {{"line", 0.5}, {"character", 0}}}},
         -32602},
        {"textDocument/definition", {{"textDocument", 3}}, -32602},
        {"textDocument/documentSymbol", json::array(), -32602},
        {"textDocument/completion", "x", -32602},
    };
    std::vector<int> ids;
    // The requests are all sent before the server runs, and the ids are kept in table order, so
    // ids[i] belongs to cases[i]. A refused request must not disturb those queued behind it.
    for (const Case &c : cases)
        ids.push_back(s.request(c.method, c.params));
    s.server.run();
    for (size_t i = 0; i < ids.size(); i++)
        EXPECT_EQ(s.errorcode(ids[i]), cases[i].code) << cases[i].method << " " << cases[i].params;
}

TEST(Lifecycle, CancelledRequestsInOneBatch)
{
    Session s;
    s.initialize();
    s.open("file:///a", "environ\nbegin\n");
    int id =
        s.request("textDocument/documentSymbol", {{"textDocument", Session::doc("file:///a")}});
    // The cancel must be sent before the server runs; with a run in between, the request would
    // already have its result. It is still answered, with the error for a cancelled request, since
    // the client waits for a response to each id.
    s.notify("$/cancelRequest", {{"id", id}});
    // The same request again under a new id: the cancel goes by id, not by method or document, so
    // this one gets its result.
    int kept =
        s.request("textDocument/documentSymbol", {{"textDocument", Session::doc("file:///a")}});
    s.server.run();
    EXPECT_EQ(s.errorcode(id), -32800);
    EXPECT_TRUE(s.result(kept).is_array());
}
