/*
 * Runs net-snmp's agent library inside this process so that SNMP gets and sets act directly on a
 * HubModel. The constructor checks the options, cuts the library off from system files, sets the
 * UDP endpoint and registers one instance per system object and one per port for each port object,
 * all served by handle_request. It then installs the communities and starts the master agent. A
 * process-wide flag allows one agent at a time. A caller's poll loop waits using descriptors and
 * next_due_ms, then calls process, which reads requests, swallows them in silent mode, and sends
 * delayed answers when their alarms fire.
 */
#include "sim/agent/hub_agent.h"

#include <arpa/inet.h>
#include <sys/socket.h>

// net-snmp wants its configuration header first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/library/large_fd_set.h>
// clang-format on

#include <cstdlib>
#include <stdexcept>

#include "sim/snmp/hub_objects.h"

namespace talvern::sim {

namespace {

constexpr char appName[] = "krv-hubsim";

// Set only once the master agent is listening and cleared by the destructor; because net-snmp
// keeps its state in globals, the constructor refuses a second agent while this is true.
bool agent_running = false;

// A community goes into a configuration line; it must be one plain word.
void check_community(const std::string& community, const char* which) {
    // Bytes are checked as unsigned, so controls, space, DEL and every byte from 0x7F up are
    // rejected alike; an empty community passes here, and the constructor then grants nothing for
    // it.
    for (const unsigned char c : community)
        if (c <= ' ' || c == '"' || c == '\'' || c == '\\' || c == '#' || c >= 0x7F)
            throw std::runtime_error(std::string("the ") + which +
                                     " community may hold printable characters only, without blanks, quotes, "
                                     "backslashes or #");
}

// Keeps net-snmp away from the system's configuration, persistent state and
// MIB directories. The agent answers by numeric identifiers and loads no MIB,
// so it gets no MIB directory to scan: a scan opens every file of the folder,
// and the serial line's link (a terminal) may sit there and block the read.
// The library creates a folder for certificate indexes in its persistent
// directory even when it persists nothing, so each of these directories is
// one where nothing can be read or created.
void isolate_library() {
    // ALARM_DONT_USE_SIG keeps alarms, including the delayed answers, out of a signal handler, so
    // they fire only from the run_alarms call in process.
    for (const int flag : {NETSNMP_DS_LIB_DONT_READ_CONFIGS, NETSNMP_DS_LIB_DONT_PERSIST_STATE,
                           NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE,
                           NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG})
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, flag, 1);
    set_persistent_directory("/dev/null");
    set_configuration_directory("/dev/null");
    // An empty MIBS list, together with the unreadable MIB directory below, leaves no MIB module
    // for the library to load by name.
    setenv("MIBS", "", 1);
    netsnmp_set_mib_directory("/dev/null");
}

// netsnmp_config_remember takes a non-const char*, so the line is first copied into a writable
// string; remembered lines are read by init_snmp, so this must run before it.
void remember(const std::string& line) {
    std::string writable = line;
    netsnmp_config_remember(writable.data());
}

}  // namespace

// One registered object instance.
struct Registration {
    // Points to the agent's State, which owns this Registration in its registrations vector; the
    // same pointer is stored as the handler's myvoid and as the delegated cache's localinfo.
    HubAgent::State* state;
    HubInstance at;
};

// Shared by every registered handler; hub is a reference, so the model must outlive the agent.
struct HubAgent::State {
    HubModel& hub;
    int reply_delay_ms;
    bool silent;
    std::function<void(const std::string&)> trace;
    std::vector<std::unique_ptr<Registration>> registrations;

    void answer(int mode, netsnmp_agent_request_info* info, netsnmp_request_info* requests, const HubInstance& at);
};

namespace {

// Turns a set request's varbind into a HubValue. Only INTEGER and OCTET STRING are understood; any
// other type leaves known_type false, and RESERVE1 then answers wrongType. A string is copied by
// val_len, so embedded zero bytes are kept.
HubValue value_of(const netsnmp_variable_list& variable, bool& known_type) {
    known_type = true;
    if (variable.type == ASN_INTEGER) return {ObjectSyntax::integer, *variable.val.integer, {}};
    if (variable.type == ASN_OCTET_STR)
        return {ObjectSyntax::text, 0,
                std::string(reinterpret_cast<const char*>(variable.val.string), variable.val_len)};
    known_type = false;
    return {};
}

std::string instance_name(const HubInstance& at) {
    return std::string(at.object->name) + "." + std::to_string(at.instance);
}

// Alarm callback for a delayed request. Clearing the delegated flag before answering lets
// netsnmp_check_outstanding_agent_requests finish the request and send the reply; the cache is
// freed once the answer is written.
void delayed_answer(unsigned int, void* client) {
    netsnmp_delegated_cache* cache = netsnmp_handler_check_cache(static_cast<netsnmp_delegated_cache*>(client));
    if (cache == nullptr) return;  // the request was dropped meanwhile
    auto* registration = static_cast<Registration*>(cache->localinfo);
    cache->requests->delegated = 0;
    registration->state->answer(cache->reqinfo->mode, cache->reqinfo, cache->requests, registration->at);
    netsnmp_free_delegated_cache(cache);
}

int handle_request(netsnmp_mib_handler* handler, netsnmp_handler_registration* reginfo,
                   netsnmp_agent_request_info* info, netsnmp_request_info* requests) {
    auto* registration = static_cast<Registration*>(handler->myvoid);
    HubAgent::State& state = *registration->state;
    // Only GET and the first set phase wait. Delaying RESERVE1 holds back the later phases of that
    // set until the delayed check has answered.
    const bool delays = info->mode == MODE_GET || info->mode == MODE_SET_RESERVE1;
    if (delays && state.reply_delay_ms > 0) {
        requests->delegated = 1;
        // Splits milliseconds into seconds and microseconds, e.g. 1500 ms becomes {1, 500000}.
        timeval delay{state.reply_delay_ms / 1000, (state.reply_delay_ms % 1000) * 1000};
        netsnmp_delegated_cache* cache = netsnmp_create_delegated_cache(handler, reginfo, info, requests, registration);
        // Flags 0 make the alarm fire once, with the cache as its client data.
        snmp_alarm_register_hr(delay, 0, delayed_answer, cache);
        return SNMP_ERR_NOERROR;
    }
    state.answer(info->mode, info, requests, registration->at);
    return SNMP_ERR_NOERROR;
}

}  // namespace

// Serves every varbind in the chain for the single instance this handler was registered for. GET
// reads the model and picks the ASN type from the value's syntax. RESERVE1 validates the value and
// marks an error on that request. COMMIT applies the write and traces it. All other set modes do
// nothing, so the model changes only in COMMIT, after the whole set's RESERVE1 checks have passed.
void HubAgent::State::answer(int mode, netsnmp_agent_request_info* info, netsnmp_request_info* requests,
                             const HubInstance& at) {
    for (netsnmp_request_info* request = requests; request != nullptr; request = request->next) {
        netsnmp_variable_list& variable = *request->requestvb;
        if (mode == MODE_GET) {
            const HubValue value = read_hub_object(at, hub);
            if (trace) trace("get " + instance_name(at));
            if (value.syntax == ObjectSyntax::integer) {
                // Copied into a long because net-snmp reads an ASN_INTEGER value from a long of
                // sizeof long.
                const long number = value.number;
                snmp_set_var_typed_value(&variable, ASN_INTEGER, &number, sizeof number);
            } else {
                snmp_set_var_typed_value(&variable, ASN_OCTET_STR, value.text.data(), value.text.size());
            }
            continue;
        }
        bool known_type = false;
        const HubValue value = value_of(variable, known_type);
        if (mode == MODE_SET_RESERVE1) {
            const int status = known_type ? check_hub_write(at, value) : snmpWrongType;
            if (status != snmpNoError) netsnmp_set_request_error(info, request, status);
        } else if (mode == MODE_SET_COMMIT) {
            apply_hub_write(at, value, hub);
            if (trace) trace("set " + instance_name(at) + " = " + value.as_text());
        }
    }
}

// Every option is checked before the first library call, so bad options throw without touching
// net-snmp's globals.
HubAgent::HubAgent(HubModel& hub, const AgentOptions& options)
    : state_(std::make_unique<State>(State{hub, options.reply_delay_ms, options.silent, options.trace, {}})) {
    if (agent_running) throw std::runtime_error("an SNMP agent already runs in this process");
    in_addr parsed{};
    if (inet_pton(AF_INET, options.address.c_str(), &parsed) != 1)
        throw std::runtime_error("not an IPv4 address: " + options.address);
    if (options.port < 1 || options.port > 65535)
        throw std::runtime_error("not a UDP port: " + std::to_string(options.port));
    check_community(options.read_community, "read");
    check_community(options.set_community, "set");

    isolate_library();
    // A role of 0 makes this the master agent rather than an AgentX subagent.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_DONT_LOG_TCPWRAPPERS_CONNECTS, 1);
    const std::string endpoint = "udp:" + options.address + ":" + std::to_string(options.port);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS, endpoint.c_str());
    char no_smux[] = "-smux";  // SMUX would listen on TCP port 199 of every address
    // The leading '-' in the init-list entry keeps that module from being initialised; the entry
    // sits in a writable array because add_to_init_list takes a char*.
    add_to_init_list(no_smux);
    init_agent(appName);

    // A system-scope object gets the single instance .0; a port object gets instances .1 to
    // .port_count, e.g. .1 to .24 on a 24-port hub.
    for (const HubObject& object : hub_objects()) {
        const bool system = object.scope == ObjectScope::system;
        const int first = system ? 0 : 1;
        const int last = system ? 0 : hub.port_count();
        for (int instance = first; instance <= last; ++instance) {
            std::vector<oid> name;
            // The object's OID is split into sub-identifiers and the instance appended, so
            // instance 3 of an object yields that object's OID followed by .3.
            for (const unsigned sub_id : oid_sub_ids(hub_object_oid(object))) name.push_back(sub_id);
            name.push_back(static_cast<oid>(instance));
            // The Registration is stored before the handler is created, and unique_ptr keeps its
            // address fixed as the vector grows, so the myvoid pointer set below stays valid.
            auto& registration = state_->registrations.emplace_back(
                std::make_unique<Registration>(Registration{state_.get(), HubInstance{&object, instance}}));
            netsnmp_handler_registration* reginfo =
                netsnmp_create_handler_registration(object.name, handle_request, name.data(), name.size(),
                                                    object.write != nullptr ? HANDLER_CAN_RWRITE : HANDLER_CAN_RONLY);
            reginfo->handler->myvoid = registration.get();
            if (netsnmp_register_instance(reginfo) != MIB_REGISTERED_OK)
                throw std::runtime_error(std::string("cannot register ") + object.name);
        }
    }

    // When both communities are the same, one rwcommunity line grants read and write; when both
    // are empty, no access is granted. Otherwise a read-only and a read-write line are added
    // separately, and each is skipped when its community is empty.
    if (options.read_community == options.set_community) {
        if (!options.set_community.empty()) remember("rwcommunity " + options.set_community);
    } else {
        if (!options.read_community.empty()) remember("rocommunity " + options.read_community);
        if (!options.set_community.empty()) remember("rwcommunity " + options.set_community);
    }
    // Reads the remembered community lines; configuration files are switched off, so these are the
    // only ones.
    init_snmp(appName);
    // If the endpoint cannot be opened, the library is shut down before throwing, and
    // agent_running stays false so a later agent can still be created.
    if (init_master_agent() != 0) {
        snmp_shutdown(appName);
        throw std::runtime_error("cannot listen on " + options.address + " port " + std::to_string(options.port));
    }
    agent_running = true;
}

HubAgent::~HubAgent() {
    snmp_shutdown(appName);
    agent_running = false;
}

// Block is 1 and the timeout is ignored; timing comes from next_due_ms. snmp_select_info2 fills
// the set and sets count to one past the highest descriptor, and each descriptor still set is
// returned.
std::vector<int> HubAgent::descriptors() const {
    netsnmp_large_fd_set readable;
    netsnmp_large_fd_set_init(&readable, FD_SETSIZE);
    int count = 0;
    int block = 1;
    timeval timeout{};
    snmp_select_info2(&count, &readable, &timeout, &block);
    std::vector<int> fds;
    for (int fd = 0; fd < count; ++fd)
        if (NETSNMP_LARGE_FD_ISSET(fd, &readable)) fds.push_back(fd);
    netsnmp_large_fd_set_cleanup(&readable);
    return fds;
}

int HubAgent::next_due_ms() const {
    timeval delay{};
    // Returns -1 when the library reports no pending alarm.
    if (get_next_alarm_delay_time(&delay) == 0) return -1;
    // Rounds microseconds up, e.g. 1 s and 1 µs gives 1001 ms, so a poll never wakes before the
    // alarm is due.
    return static_cast<int>(delay.tv_sec * 1000 + (delay.tv_usec + 999) / 1000);
}

// With block 0, timeout_ms is the longest wait; snmp_select_info2 may shorten it when a library
// timeout is due sooner.
void HubAgent::process(int timeout_ms) {
    netsnmp_large_fd_set readable;
    netsnmp_large_fd_set_init(&readable, FD_SETSIZE);
    int count = 0;
    int block = 0;
    timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    snmp_select_info2(&count, &readable, &timeout, &block);
    const int ready = netsnmp_large_fd_set_select(count, &readable, nullptr, nullptr, &timeout);
    // Silent mode reads each waiting datagram with a non-blocking recv and drops it, so the socket
    // does not stay readable and no reply is ever built; a longer UDP datagram is truncated and
    // its rest discarded.
    if (ready > 0 && state_->silent) {
        char datagram[2048];
        for (int fd = 0; fd < count; ++fd)
            if (NETSNMP_LARGE_FD_ISSET(fd, &readable)) recv(fd, datagram, sizeof datagram, MSG_DONTWAIT);
    } else if (ready > 0) {
        snmp_read2(&readable);
    } else if (ready == 0) {
        // A select that times out lets the library handle its own timeouts; a negative result (an
        // error) skips both branches.
        snmp_timeout();
    }
    // Fires due alarms (delayed answers), then sends replies for requests that no longer have
    // delegated parts.
    run_alarms();
    netsnmp_check_outstanding_agent_requests();
    netsnmp_large_fd_set_cleanup(&readable);
}

}  // namespace talvern::sim
