/*
 * Starts the hub simulator. It parses the command line and answers help and version, and option
 * errors exit with code 2. It then builds a HubsimProgram and runs its loop. When an SNMP address
 * is given, a HubAgent is built over the program's model and wrapped in an AgentClient, so the
 * program's poll loop watches the agent's descriptors and due time and calls process on it. The
 * agent and client are declared after the program inside the try block, so they are destroyed
 * before it. Any exception thrown while building or running ends the process with code 1.
 */
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "sim/agent/hub_agent.h"
#include "sim/program/hubsim_options.h"
#include "sim/program/hubsim_program.h"

namespace {

using namespace talvern::sim;

// The SNMP agent as a client of the program's poll loop.
class AgentClient : public PollClient {
public:
    // Holds only a reference, so the agent must outlive this client; main creates the agent before
    // the client for that reason.
    explicit AgentClient(HubAgent& agent) : agent_(agent) {}
    std::vector<int> descriptors() const override { return agent_.descriptors(); }
    int next_due_ms() const override { return agent_.next_due_ms(); }
    void process() override { agent_.process(0); }

private:
    HubAgent& agent_;
};

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parse_hubsim_options(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(hubsim_usage().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("krv-hubsim %s\n", TALVERN_VERSION);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "krv-hubsim: %s\nTry krv-hubsim --help.\n", parsed.error.c_str());
        // Code 2 is kept for bad usage, apart from the 1 returned below when building or running
        // fails.
        return 2;
    }
    const HubsimOptions& options = parsed.options;
    try {
        HubsimProgram program(options);
        std::unique_ptr<HubAgent> agent;
        std::unique_ptr<AgentClient> agent_client;
        if (options.snmp_address) {
            AgentOptions agent_options;
            agent_options.address = *options.snmp_address;
            agent_options.port = options.snmp_port;
            agent_options.read_community = options.read_community;
            agent_options.set_community = options.set_community;
            agent_options.reply_delay_ms = options.snmp_delay_ms;
            agent_options.silent = options.snmp_mute;
            // The lambda captures program by reference. That reference stays valid because the
            // agent is destroyed before the program. Agent requests reach the trace only when a
            // trace was asked for.
            if (!options.trace.empty())
                agent_options.trace = [&program](const std::string& what) { program.trace_request("SNMP " + what); };
            agent = std::make_unique<HubAgent>(program.model(), agent_options);
            agent_client = std::make_unique<AgentClient>(*agent);
            program.add_client(*agent_client);
            std::fprintf(stderr, "krv-hubsim: SNMP agent ready at %s:%d\n", options.snmp_address->c_str(),
                         options.snmp_port);
        }
        if (!options.serial_link.empty())
            std::fprintf(stderr, "krv-hubsim: serial line ready at %s (%s)\n", options.serial_link.c_str(),
                         program.serial_device().c_str());
        // run blocks in the poll loop, and its result becomes the process's exit code.
        return program.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "krv-hubsim: %s\n", error.what());
        return 1;
    }
}
