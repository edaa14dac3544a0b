// roomvale-cmd: the host's commands over standard input and output, one JSON request per line
// ({"cmd": NAME, "args": {...}}) and one JSON reply per line ({"ok": RESULT} or {"error": TEXT}).
// The program folder for the folder rules is the folder that holds this program.
#include "crash.h"
#include "dispatcher.h"
#include "platform.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void send(const rv::Json& reply) {
    // Replies may carry file names the system could not spell as UTF-8; never fail on them.
    const std::string text = reply.dump(-1, ' ', false, rv::Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void sendError(std::string text) {
    rv::Json reply = rv::Json::object();
    reply["error"] = std::move(text);
    send(reply);
}

}  // namespace

int main() {
    rv::installCrashHandler();
    rv::platform::useBinaryStdio();
    std::ios::sync_with_stdio(false);

    rv::Dispatcher dispatcher;
    std::string line;  // reused: a request can be tens of megabytes
    while (std::getline(std::cin, line)) {
        nlohmann::json request;
        try {
            request = nlohmann::json::parse(line);
        } catch (const nlohmann::json::exception& e) {
            sendError(std::string("invalid request: ") + e.what());
            continue;
        }
        if (!request.is_object()) {
            sendError("invalid request: expected an object with \"cmd\" and \"args\"");
            continue;
        }
        const auto cmd = request.find("cmd");
        if (cmd == request.end() || !cmd->is_string()) {
            sendError("invalid request: \"cmd\" must be a text");
            continue;
        }
        static const nlohmann::json noArgs;
        const auto args = request.find("args");
        rv::Reply reply = dispatcher.call(cmd->get_ref<const std::string&>(), args == request.end() ? noArgs : *args);
        rv::Json out = rv::Json::object();
        if (reply.ok)
            out["ok"] = std::move(reply.value);
        else
            out["error"] = std::move(reply.error);
        send(out);
    }
    return 0;
}
