/*
 * Simulates the SNMP manager and the agents it talks to, all in virtual time. add_agent ties an
 * address to a HubModel and its config. send checks a request, asks answer_delay_ms whether and
 * when the agent replies, and sleeps the loop for that delay or for the whole timeout. It then has
 * answer read or write the hub through the table in hub_objects. InProcessScanner also uses
 * answer_delay_ms and answer_now, so both paths apply the same silence, community and timeout
 * rules.
 */
#include "sim/snmp/in_process_snmp.h"

#include <charconv>

#include "sim/snmp/hub_objects.h"

namespace talvern::sim {

namespace {

bool parse_integer(const std::string& text, long& value) {
    const char* const end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a decimal long: "42" and "-7" pass, while "", "4x" and "+4" fail.
    return error == std::errc{} && next == end && !text.empty();
}

// An SNMPv2c error status as an SNMPv1 agent reports it.
int v1_error_status(int status) {
    // Statuses that SNMPv1 lacks fold into noSuchName, badValue or genErr. noError, noSuchName and
    // any status not listed pass through unchanged.
    switch (status) {
        case snmpNoAccess:
        case snmpNotWritable:
        case 11:  // noCreation
        case 16:  // authorizationError
        case 18:  // inconsistentName
            return snmpNoSuchName;
        case snmpWrongType:
        case snmpWrongLength:
        case 9:  // wrongEncoding
        case snmpWrongValue:
        case 12:       // inconsistentValue
            return 3;  // badValue
        case 13:       // resourceUnavailable
        case 14:       // commitFailed
        case 15:       // undoFailed
            return 5;  // genErr
        default: return status;
    }
}

}  // namespace

void InProcessSnmp::add_agent(const std::string& address, HubModel& hub, const SimAgentConfig& config) {
    // A second agent at the same address replaces the first. Only a pointer to the hub is kept, so
    // the hub must outlive this object.
    agents_.insert_or_assign(address, Agent{&hub, config});
}

SnmpSendResult InProcessSnmp::open() {
    open_ = true;
    return {};
}

SnmpSendResult InProcessSnmp::no_answer() {
    // A silent agent costs the full timeout in virtual time before the failure is returned.
    loop_.sleep_ms(timeout_ms_);
    return {false, "no answer from " + agent_};
}

SnmpSendResult InProcessSnmp::send(SnmpRequest& request) {
    if (!open_) return {false, "the SNMP manager is not open"};
    if (request.request_type != snmpGet && request.request_type != snmpSet)
        return {false, "unknown request type " + std::to_string(request.request_type)};
    long number = 0;
    // A set whose integer does not parse is refused before it is counted or any time passes, so it
    // never reaches the agent.
    if (request.request_type == snmpSet && request.value_type == snmpInteger && !parse_integer(request.value, number))
        return {false, "not an integer: " + request.value};
    ++sends_;
    std::string from;
    const auto delay = answer_delay_ms(agent_, request.community, timeout_ms_, from);
    if (!delay) return no_answer();
    loop_.sleep_ms(*delay);
    answer_now(agent_, request);
    if (!v2c_) request.error_status = v1_error_status(request.error_status);
    // The reply address becomes the agent for later sends, so an agent with a reply_address moves
    // the manager to that address.
    agent_ = from;
    if (on_reply_) on_reply_();
    return {};
}

std::optional<int> InProcessSnmp::answer_delay_ms(const std::string& address, const std::string& community,
                                                  int timeout_ms, std::string& from) const {
    const auto found = agents_.find(address);
    if (found == agents_.end()) return std::nullopt;
    const SimAgentConfig& config = found->second.config;
    // An empty community is never accepted, whatever the config holds.
    const bool known_community =
        !community.empty() && (community == config.read_community || community == config.set_community);
    const int answer_ms = roundTripMs + config.reply_delay_ms;
    // An answer that lands exactly at the timeout still counts. With reply_delay_ms at 200 and a
    // 1000 ms timeout, the agent answers whenever roundTripMs plus 200 is at most 1000.
    if (config.silent || loop_.now() < config.silent_until || !known_community || answer_ms > timeout_ms)
        return std::nullopt;
    // from is set only when an answer comes.
    from = config.reply_address.empty() ? address : config.reply_address;
    return answer_ms;
}

void InProcessSnmp::answer_now(const std::string& address, SnmpRequest& request) {
    // at throws for an address that was never added, but callers reach here only after
    // answer_delay_ms has found the agent. Advancing the hub first makes its readings match the
    // current virtual time.
    Agent& agent = agents_.at(address);
    agent.hub->advance_to(loop_.now());
    answer(agent, request);
}

// Answers as net-snmp's agent does for SNMPv2c, with the error statuses the
// net-snmp manager reports; send maps them for SNMPv1.
void InProcessSnmp::answer(Agent& agent, SnmpRequest& request) {
    const std::optional<HubInstance> at = find_hub_instance(request.identifier);
    const bool exists = at && hub_instance_exists(*at, *agent.hub);
    request.error_status = snmpNoError;
    if (request.request_type == snmpGet) {
        if (exists)
            request.value = read_hub_object(*at, *agent.hub).as_text();
        else
            request.error_status = snmpNoSuchName;
        return;
    }
    // The community is checked before the identifier. A set with any other community therefore
    // gets snmpNoAccess, even for an unknown identifier.
    if (request.community != agent.config.set_community) {
        request.error_status = snmpNoAccess;
        return;
    }
    if (!exists) {
        // A set on an identifier the hub lacks reports snmpNotWritable, not snmpNoSuchName.
        request.error_status = snmpNotWritable;
        return;
    }
    HubValue value;
    if (request.value_type == snmpInteger) {
        value.syntax = ObjectSyntax::integer;
        // The parse result is not checked here, because send has already refused integers that do
        // not parse.
        parse_integer(request.value, value.number);
    } else {
        value.syntax = ObjectSyntax::text;
        value.text = request.value;
    }
    // The hub is changed only when every check passes; otherwise the status says why the set was
    // refused.
    request.error_status = check_hub_write(*at, value);
    if (request.error_status == snmpNoError) apply_hub_write(*at, value, *agent.hub);
}

}  // namespace talvern::sim
