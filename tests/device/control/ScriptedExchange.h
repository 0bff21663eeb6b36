// A command exchange that answers from a table of replies and keeps a transcript.
#pragma once

#include "control/ParameterLoad.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

// Send looks up the reply lines for a command and queues them, Wait takes them from the queue, and
// Command does both. A test fills the replies first and reads the sent commands afterwards.
class ScriptedExchange : public kandrel::ParameterExchange {
public:
    std::map<std::string, std::vector<std::string>> replies; // command without "\r" -> reply lines
    std::vector<std::string> sent;
    std::time_t now = 1700000000;
    int identifyResult = 600;
    int spectralUnit = -1;

    bool PortClosed() override { return false; }
    void ClearPortClosed() override {}
    void Purge() override { pending.clear(); }
    bool Send(const char* command) override
    {
        std::string c(command);
        if (!c.empty() && c.back() == '\r')
            c.pop_back();
        sent.push_back(c);
        // Lines left unread from the command before are dropped, so replies cannot mix.
        pending.clear();
        std::string word = c;
        // A reply for the full command wins; otherwise "X=5" takes the reply listed for "X". With
        // neither, nothing is queued and Wait returns code 0.
        if (!replies.count(word))
            word = c.substr(0, c.find('='));
        if (auto it = replies.find(word); it != replies.end())
            pending.assign(it->second.begin(), it->second.end());
        return true;
    }
    kandrel::ExchangeReply Wait(int, bool untilOk) override
    {
        kandrel::ExchangeReply reply;
        while (!pending.empty()) {
            const std::string line = pending.front();
            pending.pop_front();
            reply.text += line + "\r";
            if (line == "OK" || line.rfind("ERROR", 0) == 0) {
                reply.code = line == "OK" ? 3 : 4;
                return reply;
            }
            // Hands over a single line and leaves the rest queued for the next Wait.
            if (!untilOk) {
                reply.code = 100;
                return reply;
            }
        }
        reply.code = 0;
        return reply;
    }
    int Command(const char* command, std::string* reply) override
    {
        Send(command);
        const kandrel::ExchangeReply r = Wait(3, true);
        if (reply)
            *reply = r.text;
        return r.code != 0 ? 1 : 0; // an "ERROR" reply completes the command too
    }
    int Identify() override { return identifyResult; }
    int SpectralUnitVersion() override { return spectralUnit; }
    void Pause(int) override {}
    std::time_t Now() override { return now; }

    // Compares whole commands: "X=5" does not count towards "X".
    int Count(const std::string& command) const
    {
        int n = 0;
        for (const std::string& s : sent)
            n += s == command;
        return n;
    }

private:
    std::deque<std::string> pending;
};
