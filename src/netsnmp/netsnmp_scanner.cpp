#include "netsnmp/netsnmp_scanner.h"

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <poll.h>
// After the library's configuration and main headers.
#include <net-snmp/library/large_fd_set.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "netsnmp/netsnmp_library.h"

namespace talvern {

namespace {

constexpr int noSuchName = 2;

std::vector<oid> numeric_identifier(const std::string& text) {
    std::vector<oid> sub_ids;
    const char* at = text.data();
    const char* const end = at + text.size();
    if (at != end && *at == '.') ++at;
    while (at != end && sub_ids.size() < MAX_OID_LEN) {
        unsigned long value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc{} || next == at) return {};
        sub_ids.push_back(static_cast<oid>(value));
        at = next;
        if (at != end && *at++ != '.') return {};
    }
    return sub_ids.size() >= 2 ? sub_ids : std::vector<oid>{};
}

std::string answer_text(const netsnmp_variable_list& variable) {
    if (variable.type == ASN_OCTET_STR)
        return std::string(reinterpret_cast<const char*>(variable.val.string), variable.val_len);
    if (variable.type == ASN_INTEGER) return std::to_string(*variable.val.integer);
    return "";
}

// The address an answer came from, when the transport says.
std::string source_address(const netsnmp_pdu& pdu, const std::string& asked) {
    if (pdu.transport_data == nullptr || pdu.transport_data_length < static_cast<int>(sizeof(sockaddr_in)))
        return asked;
    const auto* from = static_cast<const sockaddr_in*>(pdu.transport_data);
    if (from->sin_family != AF_INET) return asked;
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &from->sin_addr, text, sizeof text) != nullptr ? text : asked;
}

int on_answer(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
    auto* pending = static_cast<NetSnmpScanner::Pending*>(magic);
    pending->over = true;
    if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || pdu == nullptr) return 1;
    ScanAnswer& answer = pending->answer;
    answer.answered = true;
    answer.from = source_address(*pdu, pending->address);
    answer.error_status = static_cast<int>(pdu->errstat);
    const netsnmp_variable_list* variable = pdu->variables;
    if (answer.error_status == 0 && variable != nullptr) {
        if (variable->type == SNMP_NOSUCHOBJECT || variable->type == SNMP_NOSUCHINSTANCE ||
            variable->type == SNMP_ENDOFMIBVIEW)
            answer.error_status = noSuchName;
        else
            answer.value = answer_text(*variable);
    }
    return 1;
}

}  // namespace

NetSnmpScanner::NetSnmpScanner(const std::string& mib_folder, int port) : mib_folder_(mib_folder), port_(port) {}

NetSnmpScanner::~NetSnmpScanner() { cancel_all(); }

void NetSnmpScanner::send_get(int tag, const std::string& address, const std::string& community,
                              const std::string& identifier, int timeout_ms) {
    prepare_netsnmp(mib_folder_);
    auto* pending = new Pending{tag, address, ScanAnswer{tag, false, 0, "", address}};
    auto fail = [this, pending] {
        failed_.push_back(pending->answer);
        delete pending;
    };
    in_addr parsed{};
    const std::vector<oid> name = numeric_identifier(identifier);
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || name.empty()) return fail();

    const std::string peer = "udp:" + address + ":" + std::to_string(port_);
    netsnmp_session settings;
    snmp_sess_init(&settings);
    settings.version = version_ == SnmpVersion::v1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    settings.peername = const_cast<char*>(peer.c_str());
    settings.community = reinterpret_cast<u_char*>(const_cast<char*>(community.c_str()));
    settings.community_len = community.size();
    settings.timeout = static_cast<long>(timeout_ms) * 1000;
    settings.retries = 0;
    settings.callback = on_answer;
    settings.callback_magic = pending;
    void* session = snmp_sess_open(&settings);
    if (session == nullptr) return fail();
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, name.data(), name.size());
    if (snmp_sess_send(session, pdu) == 0) {
        snmp_free_pdu(pdu);
        snmp_sess_close(session);
        return fail();
    }
    sessions_[session] = pending;
}

std::vector<ScanAnswer> NetSnmpScanner::collect() {
    std::vector<ScanAnswer> answers = std::exchange(failed_, {});
    // Reads first, so that an answer that came in is never taken for a time-out.
    std::vector<pollfd> sockets;
    std::vector<void*> owners;
    for (const auto& [session, pending] : sessions_) {
        const netsnmp_transport* transport = snmp_sess_transport(session);
        if (transport == nullptr) continue;
        sockets.push_back({transport->sock, POLLIN, 0});
        owners.push_back(session);
    }
    if (!sockets.empty() && ::poll(sockets.data(), sockets.size(), 0) > 0) {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if ((sockets[i].revents & POLLIN) == 0) continue;
            netsnmp_large_fd_set readable;
            netsnmp_large_fd_set_init(&readable, sockets[i].fd + 1);
            NETSNMP_LARGE_FD_SET(sockets[i].fd, &readable);
            snmp_sess_read2(owners[i], &readable);
            netsnmp_large_fd_set_cleanup(&readable);
        }
    }
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        void* session = it->first;
        Pending* pending = it->second;
        if (!pending->over) snmp_sess_timeout(session);
        if (!pending->over) {
            ++it;
            continue;
        }
        answers.push_back(pending->answer);
        snmp_sess_close(session);
        delete pending;
        it = sessions_.erase(it);
    }
    return answers;
}

void NetSnmpScanner::cancel_all() {
    for (const auto& [session, pending] : sessions_) {
        snmp_sess_close(session);
        delete pending;
    }
    sessions_.clear();
    failed_.clear();
}

}  // namespace talvern
