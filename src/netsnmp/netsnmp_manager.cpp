/*
 * Sends one SNMP get or set at a time through a net-snmp single session and turns the answer into
 * text. `send` checks that the manager is open, lets `reach_agent` open or reuse the session for
 * the current agent and port, builds the PDU from the request, and sends it asynchronously with
 * `take_response` as callback and a stack `Exchange` as its data. It then polls through
 * `await_response`, alone or inside the event loop's blocking wait, until the callback has marked
 * the exchange done. A change of port or version closes the session, so the next send opens a
 * fresh one.
 */
#include "netsnmp/netsnmp_manager.h"

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/platform/event_loop.h"
#include "netsnmp/netsnmp_library.h"

namespace talvern {

namespace {

constexpr int noSuchName = 2;

// Parses dotted decimal numbers, with one optional leading dot, into `sub_ids`: ".1.3.6" gives {1,
// 3, 6}. It fails on an empty part ("1..3"), a trailing dot ("1.3."), a number out of range of
// unsigned long, more than MAX_OID_LEN parts or fewer than two. It appends to whatever `sub_ids`
// already holds.
bool parse_identifier(const std::string& text, std::vector<oid>& sub_ids) {
    const char* at = text.data();
    const char* const end = at + text.size();
    if (at != end && *at == '.') ++at;
    while (at != end) {
        unsigned long value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc{} || next == at || sub_ids.size() == MAX_OID_LEN) return false;
        sub_ids.push_back(static_cast<oid>(value));
        at = next;
        if (at == end) break;
        if (*at != '.' || at + 1 == end) return false;
        ++at;
    }
    return sub_ids.size() >= 2;
}

// True only when the whole text is one decimal long: "12x" stops at 'x' and fails, as does an
// empty text.
bool parse_integer(const std::string& text, long& value) {
    const char* const end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && next == end && !text.empty();
}

// Renders a variable's value as text by its ASN.1 type; any type not listed gives an empty string.
std::string value_text(const netsnmp_variable_list& variable) {
    switch (variable.type) {
        case ASN_OCTET_STR:
        case ASN_OPAQUE: return std::string(reinterpret_cast<const char*>(variable.val.string), variable.val_len);
        case ASN_INTEGER: return std::to_string(*variable.val.integer);
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
        // These types are 32-bit unsigned, so the mask keeps only the low 32 bits of the long they
        // are stored in.
        case ASN_UINTEGER: return std::to_string(static_cast<unsigned long>(*variable.val.integer) & 0xFFFFFFFFUL);
        case ASN_COUNTER64:
            // The two halves join into one 64-bit number: high 1 and low 5 give 4294967301.
            return std::to_string((static_cast<unsigned long long>(variable.val.counter64->high) << 32) |
                                  variable.val.counter64->low);
        case ASN_IPADDRESS: {
            const unsigned char* bytes = variable.val.string;
            // Four address bytes become a dotted quad; any other length gives "".
            return variable.val_len != 4 ? ""
                                         : std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                               std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        }
        case ASN_OBJECT_ID: {
            std::string text;
            // val_len counts bytes, so dividing by the size of one sub-identifier gives how many
            // there are.
            for (std::size_t i = 0; i < variable.val_len / sizeof(oid); ++i)
                text += (i == 0 ? "" : ".") + std::to_string(variable.val.objid[i]);
            return text;
        }
        default: return "";
    }
}

// The three SNMPv2 exception values that an agent puts in place of a value.
bool is_exception(const netsnmp_variable_list& variable) {
    return variable.type == SNMP_NOSUCHOBJECT || variable.type == SNMP_NOSUCHINSTANCE ||
           variable.type == SNMP_ENDOFMIBVIEW;
}

}  // namespace

// The request in flight and what its answer said.
struct NetSnmpManager::Exchange {
    // The status until the callback has run; `await_response` keeps polling while it holds.
    static constexpr int pending = -1;
    int status = pending;  // net-snmp's STAT_ codes once done
    int error_status = 0;
    std::string value;
    bool has_value = false;
};

namespace {

// net-snmp's callback for the one request in flight: keeps what the answer says.
int take_response(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
    // `magic` is the Exchange that `send` passed to snmp_sess_async_send.
    auto& exchange = *static_cast<NetSnmpManager::Exchange*>(magic);
    // Every path returns 1 and sets `status`, which is what ends the waiting loop.
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        exchange.status = STAT_TIMEOUT;
        return 1;
    }
    if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || pdu == nullptr) {
        exchange.status = STAT_ERROR;
        return 1;
    }
    exchange.status = STAT_SUCCESS;
    exchange.error_status = static_cast<int>(pdu->errstat);
    const netsnmp_variable_list* variable = pdu->variables;
    // A variable is read only when the agent reported no error; an exception value becomes error
    // status 2, so a v2c answer reads like v1's no-such-name.
    if (exchange.error_status == 0 && variable != nullptr) {
        if (is_exception(*variable)) {
            exchange.error_status = noSuchName;
        } else {
            exchange.value = value_text(*variable);
            exchange.has_value = true;
        }
    }
    return 1;
}

}  // namespace

// No session opens here; `open` and then the first `send` do that.
NetSnmpManager::NetSnmpManager(const std::string& mib_folder, int port, EventLoop* loop)
    : mib_folder_(mib_folder), port_(port), loop_(loop) {}

NetSnmpManager::~NetSnmpManager() { close_session(); }

// Closing on a change makes the next `send` open a session to the new port; setting the same value
// keeps the open one.
void NetSnmpManager::set_port(int port) {
    if (port == port_) return;
    port_ = port;
    close_session();
}

void NetSnmpManager::set_version(SnmpVersion version) {
    if (version == version_) return;
    version_ = version;
    close_session();
}

void NetSnmpManager::set_endpoint(const SnmpEndpoint& endpoint) {
    set_port(endpoint.port);
    set_version(endpoint.version);
}

// Only readies the library for the MIB folder and marks the manager usable; the session itself
// opens on the first send.
SnmpSendResult NetSnmpManager::open() {
    prepare_netsnmp(mib_folder_);
    open_ = true;
    return {};
}

void NetSnmpManager::close() {
    close_session();
    open_ = false;
}

// Does nothing to the library when no session is open; clearing the peer makes the reuse test in
// `reach_agent` fail.
void NetSnmpManager::close_session() {
    if (session_ != nullptr) snmp_sess_close(session_);
    session_ = nullptr;
    session_peer_.clear();
}

// Keeps one session to the current agent, opened anew when the agent or the
// port changes.
SnmpSendResult NetSnmpManager::reach_agent() {
    in_addr address{};
    // A host name is refused here, before any session is touched.
    if (inet_pton(AF_INET, agent_.c_str(), &address) != 1) return {false, "not an IPv4 address: " + agent_};
    const std::string peer = "udp:" + agent_ + ":" + std::to_string(port_);
    // Same agent and port as the open session: it is reused. A version change has already closed
    // it in `set_version`.
    if (session_ != nullptr && peer == session_peer_) return {};
    close_session();
    netsnmp_session settings;
    snmp_sess_init(&settings);
    // Any version other than v1 goes out as v2c.
    settings.version = version_ == SnmpVersion::v1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    settings.peername = const_cast<char*>(peer.c_str());
    session_ = snmp_sess_open(&settings);
    if (session_ == nullptr)
        return {false, "cannot open an SNMP session to " + agent_ + ": " + snmp_api_errstring(snmp_errno)};
    session_peer_ = peer;
    return {};
}

SnmpSendResult NetSnmpManager::send(SnmpRequest& request) {
    if (!open_) return {false, "the SNMP manager is not open"};
    if (SnmpSendResult reached = reach_agent(); !reached.ok) return reached;

    std::vector<oid> name;
    if (!parse_identifier(request.identifier, name))
        return {false, "not a numeric object identifier: " + request.identifier};
    netsnmp_pdu* pdu = nullptr;
    if (request.request_type == snmpGet) {
        pdu = snmp_pdu_create(SNMP_MSG_GET);
        snmp_add_null_var(pdu, name.data(), name.size());
    } else if (request.request_type == snmpSet) {
        long number = 0;
        // Both checks run before a PDU is created, so these early returns leave nothing to free.
        if (request.value_type == snmpInteger && !parse_integer(request.value, number))
            return {false, "not an integer: " + request.value};
        if (request.value_type != snmpInteger && request.value_type != snmpText)
            return {false, "unknown value type " + std::to_string(request.value_type)};
        pdu = snmp_pdu_create(SNMP_MSG_SET);
        if (request.value_type == snmpInteger)
            snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_INTEGER, &number, sizeof number);
        else
            snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OCTET_STR, request.value.data(),
                                  request.value.size());
    } else {
        return {false, "unknown request type " + std::to_string(request.request_type)};
    }
    // The community is copied with its terminating zero into a buffer from malloc that the PDU
    // holds.
    pdu->community = static_cast<u_char*>(std::malloc(request.community.size() + 1));
    std::memcpy(pdu->community, request.community.c_str(), request.community.size() + 1);
    pdu->community_len = request.community.size();

    netsnmp_session* session = snmp_sess_session(session_);
    // The library counts its time-out in microseconds, so 1000 ms becomes 1000000. With no
    // retries, the first expiry ends the exchange.
    session->timeout = static_cast<long>(timeout_ms_) * 1000;
    session->retries = 0;
    Exchange exchange;
    if (snmp_sess_async_send(session_, pdu, take_response, &exchange) == 0) {
        // When the send fails, the PDU was not taken, so it is freed here.
        snmp_free_pdu(pdu);
        return {false, "SNMP exchange with " + agent_ + " failed"};
    }
    // Each step polls once for at most the given milliseconds and says whether the exchange has
    // ended. Without a loop, the step repeats with the whole time-out as its limit.
    const auto step = [this, &exchange](int max_block_ms) { return await_response(exchange, max_block_ms); };
    if (loop_ != nullptr)
        loop_->blocking_wait(step);
    else
        while (!step(timeout_ms_)) {
        }
    if (exchange.status == STAT_TIMEOUT) return {false, "no answer from " + agent_};
    if (exchange.status != STAT_SUCCESS) return {false, "SNMP exchange with " + agent_ + " failed"};
    // The error status is copied whatever it is, but the value only on a clean answer that carried
    // one; for a set, the request then holds the value the agent echoed.
    request.error_status = exchange.error_status;
    if (request.error_status == 0 && exchange.has_value) request.value = exchange.value;
    // When set, the handler runs after each answered exchange, including one with an agent error
    // status, but not after a time-out or failure.
    if (on_reply_) on_reply_();
    return {};
}

// Waits up to `max_block_ms` for the answer or the time-out; true when either came.
bool NetSnmpManager::await_response(Exchange& exchange, int max_block_ms) {
    int descriptors = 0;
    fd_set readable;
    FD_ZERO(&readable);
    // Asked to block (1), the library says how long the request has left.
    timeval library_wait{};
    int block = 1;
    snmp_sess_select_info(session_, &descriptors, &readable, &library_wait, &block);
    const long library_us = library_wait.tv_sec * 1'000'000L + library_wait.tv_usec;
    // With `block` left at 1 the library has no timer running, so only `max_block_ms` bounds the
    // wait; otherwise the shorter wait wins. With 300 ms left and a limit of 50 ms, it waits 50000
    // µs, as timeval {0, 50000}.
    const long wait_us = block != 0 ? max_block_ms * 1000L : std::min(library_us, max_block_ms * 1000L);
    timeval wait{wait_us / 1'000'000L, wait_us % 1'000'000L};
    const int ready = ::select(descriptors, &readable, nullptr, nullptr, &wait);
    // A readable socket goes to the library, which calls take_response; an expired wait lets the
    // library time out due requests, which also reaches take_response; an interrupt by a signal
    // leaves the exchange pending for the next step.
    if (ready > 0)
        snmp_sess_read(session_, &readable);
    else if (ready == 0)
        snmp_sess_timeout(session_);
    else if (errno != EINTR)
        exchange.status = STAT_ERROR;
    return exchange.status != Exchange::pending;
}

}  // namespace talvern
