/*
 * Runs many SNMP gets at once on one UDP socket without net-snmp sessions. `send_get` encodes each
 * GetRequest itself in BER, sends it and files it in `pending_` under a fresh request identifier
 * with a deadline, or files a failure in `failed_`. `collect` returns the failures, reads every
 * waiting datagram without blocking, parses each with net-snmp and matches it to its get by
 * request identifier, then reports gets past their deadline as unanswered. `cancel_all` forgets
 * both, so late answers are dropped.
 */
#include "netsnmp/netsnmp_scanner.h"

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <utility>

#include "netsnmp/netsnmp_library.h"

namespace talvern {

namespace {

constexpr int noSuchName = 2;
// Room for the answers of many agents that answer in the same moment.
constexpr int receiveBufferBytes = 4 << 20;
// Bytes read per datagram; recvfrom truncates a longer one to this size.
constexpr std::size_t largestAnswer = 65536;

// Turns dotted numbers, with an optional leading dot, into sub-identifiers: ".1.3.6.1" gives {1,
// 3, 6, 1}. A part that is not a number gives an empty vector, as does a first number above 2 or a
// second of 40 or more, since `ber_identifier` packs the two into one byte as 40 × first + second.
std::vector<unsigned long> numeric_identifier(const std::string& text) {
    std::vector<unsigned long> sub_ids;
    const char* at = text.data();
    const char* const end = at + text.size();
    if (at != end && *at == '.') ++at;
    while (at != end && sub_ids.size() < MAX_OID_LEN) {
        unsigned long value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc{} || next == at) return {};
        sub_ids.push_back(value);
        at = next;
        // Only a dot may follow a number, and it is consumed here.
        if (at != end && *at++ != '.') return {};
    }
    return sub_ids.size() >= 2 && sub_ids[0] <= 2 && sub_ids[1] < 40 ? sub_ids : std::vector<unsigned long>{};
}

// BER: a type, its length, its content.
std::string tlv(std::uint8_t type, const std::string& content) {
    std::string out(1, static_cast<char>(type));
    const std::size_t n = content.size();
    // Lengths below 128 take one byte; longer ones take the long form with two length bytes, so
    // 300 becomes 0x82 0x01 0x2C.
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else {
        out += static_cast<char>(0x82);
        out += static_cast<char>((n >> 8) & 0xFF);
        out += static_cast<char>(n & 0xFF);
    }
    return out + content;
}

std::string ber_integer(long value) {
    std::string bytes;
    // Bytes are inserted at the front, least significant first, so they end up big-endian; the
    // do-while gives 0 a single zero byte.
    do {
        bytes.insert(bytes.begin(), static_cast<char>(value & 0xFF));
        value >>= 8;
    } while (value > 0);
    // A leading byte with its top bit set would read as negative, so a zero byte goes before it:
    // 200 encodes as 0x00 0xC8.
    if ((static_cast<unsigned char>(bytes.front()) & 0x80) != 0) bytes.insert(bytes.begin(), '\0');
    return tlv(ASN_INTEGER, bytes);
}

std::string ber_identifier(const std::vector<unsigned long>& sub_ids) {
    // The first two sub-identifiers share one byte: 1.3 gives 43.
    std::string out(1, static_cast<char>(40 * sub_ids[0] + sub_ids[1]));
    for (std::size_t i = 2; i < sub_ids.size(); ++i) {
        // Each later one is written in base 128, most significant group first, with the top bit
        // set on every byte but the last: 300 gives 0x82 0x2C.
        std::string base128(1, static_cast<char>(sub_ids[i] & 0x7F));
        for (unsigned long rest = sub_ids[i] >> 7; rest > 0; rest >>= 7)
            base128.insert(base128.begin(), static_cast<char>(0x80 | (rest & 0x7F)));
        out += base128;
    }
    return tlv(ASN_OBJECT_ID, out);
}

// A GetRequest for one object, as SNMPv1 or v2c carry it.
std::string get_request(SnmpVersion version, const std::string& community, long request_id,
                        const std::vector<unsigned long>& name) {
    const std::string binding = tlv(ASN_SEQUENCE | ASN_CONSTRUCTOR, ber_identifier(name) + std::string("\x05\x00", 2));
    // The PDU is the request identifier, an error status and error index of zero, and the list
    // that holds the single binding.
    const std::string pdu =
        ber_integer(request_id) + ber_integer(0) + ber_integer(0) + tlv(ASN_SEQUENCE | ASN_CONSTRUCTOR, binding);
    // A version field of 0 means SNMPv1 and 1 means SNMPv2c; the community and the PDU, tagged as
    // a get, follow it.
    return tlv(ASN_SEQUENCE | ASN_CONSTRUCTOR, ber_integer(version == SnmpVersion::v1 ? 0 : 1) +
                                                   tlv(ASN_OCTET_STR, community) + tlv(SNMP_MSG_GET, pdu));
}

// Only text and integer values become text; any other type gives "".
std::string answer_text(const netsnmp_variable_list& variable) {
    if (variable.type == ASN_OCTET_STR)
        return std::string(reinterpret_cast<const char*>(variable.val.string), variable.val_len);
    if (variable.type == ASN_INTEGER) return std::to_string(*variable.val.integer);
    return "";
}

// A response message read with net-snmp's parser; false when it is none.
bool parse_response(std::uint8_t* data, std::size_t length, long& request_id, ScanAnswer& answer) {
    std::array<u_char, 256> community{};
    std::size_t community_length = community.size();
    long version = 0;
    // Reads the version and community and returns where the PDU starts; `length` shrinks to the
    // bytes left from there.
    u_char* pdu_data = snmp_comstr_parse(data, &length, community.data(), &community_length, &version);
    if (pdu_data == nullptr) return false;
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    pdu->version = version;
    // Anything but a response, such as a get that reached this socket, is not taken.
    const bool parsed = snmp_pdu_parse(pdu, pdu_data, &length) == 0 && pdu->command == SNMP_MSG_RESPONSE;
    if (parsed) {
        request_id = pdu->reqid;
        answer.answered = true;
        answer.error_status = static_cast<int>(pdu->errstat);
        const netsnmp_variable_list* variable = pdu->variables;
        if (answer.error_status == 0 && variable != nullptr) {
            // Exception values read as error status 2, as in NetSnmpManager.
            if (variable->type == SNMP_NOSUCHOBJECT || variable->type == SNMP_NOSUCHINSTANCE ||
                variable->type == SNMP_ENDOFMIBVIEW)
                answer.error_status = noSuchName;
            else
                answer.value = answer_text(*variable);
        }
    }
    // The PDU is freed on both paths; the answer keeps its own copies of what it needed.
    snmp_free_pdu(pdu);
    return parsed;
}

// Linux hands an unconnected UDP socket the ICMP errors of earlier sends
// (a host without an agent answers "port unreachable"): the next send or
// read returns the error instead of doing its work, once.
bool is_reported_error(int error) {
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN ||
           error == ENETDOWN;
}

// Tries up to four times. Each failure with a reported error uses up one error left by an earlier
// send, so the next attempt may go through; any other error ends at once.
bool send_datagram(int socket, const std::string& message, const sockaddr_in& to) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (::sendto(socket, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
            return true;
        if (!is_reported_error(errno)) return false;
    }
    return false;
}

}  // namespace

NetSnmpScanner::NetSnmpScanner(const std::string& mib_folder, int port) : mib_folder_(mib_folder), port_(port) {}

NetSnmpScanner::~NetSnmpScanner() {
    if (socket_ >= 0) ::close(socket_);
}

bool NetSnmpScanner::open_socket() {
    // The socket opens with the first get that passes its checks and stays open until destruction.
    if (socket_ >= 0) return true;
    // SOCK_CLOEXEC keeps the socket out of programs that this process executes.
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return false;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    return true;
}

void NetSnmpScanner::send_get(int tag, const std::string& address, const std::string& community,
                              const std::string& identifier, int timeout_ms) {
    prepare_netsnmp(mib_folder_);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port_));
    const std::vector<unsigned long> name = numeric_identifier(identifier);
    // A bad address, a bad identifier or no socket each become an unanswered entry that the next
    // `collect` returns under the get's tag.
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 || name.empty() || !open_socket()) {
        failed_.push_back(ScanAnswer{tag, false, 0, "", address});
        return;
    }
    // Identifiers only grow, so an answer to a cancelled or timed-out get cannot match a later
    // one.
    const long request_id = next_request_id_++;
    const std::string message = get_request(version_, community, request_id, name);
    if (!send_datagram(socket_, message, to)) {
        failed_.push_back(ScanAnswer{tag, false, 0, "", address});
        return;
    }
    // A get sent at time t with 500 ms gets the deadline t + 500 ms.
    pending_[request_id] = Pending{tag, address, Clock::now() + std::chrono::milliseconds(timeout_ms)};
}

void NetSnmpScanner::read_answers(std::vector<ScanAnswer>& answers) {
    std::vector<std::uint8_t> buffer(largestAnswer);
    for (;;) {
        sockaddr_in from{};
        socklen_t from_length = sizeof from;
        // With MSG_DONTWAIT the loop ends once the socket is empty, on EAGAIN, which is not a
        // reported error.
        const ssize_t got = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &from_length);
        if (got < 0 && !is_reported_error(errno)) return;
        // A reported error used up one read; the next datagram may still be there.
        if (got < 0) continue;
        long request_id = 0;
        ScanAnswer answer;
        if (!parse_response(buffer.data(), static_cast<std::size_t>(got), request_id, answer)) continue;
        const auto pending = pending_.find(request_id);
        if (pending == pending_.end()) continue;  // a late answer to a get that timed out or was cancelled
        char text[INET_ADDRSTRLEN] = {};
        answer.tag = pending->second.tag;
        // `from` is where the datagram came from, which need not be the address the get was sent
        // to.
        answer.from = ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) != nullptr ? text : "";
        answers.push_back(answer);
        pending_.erase(pending);
    }
}

std::vector<ScanAnswer> NetSnmpScanner::collect() {
    // Failures from `send_get` come first and are cleared, even when no socket exists.
    std::vector<ScanAnswer> answers = std::exchange(failed_, {});
    if (socket_ < 0) return answers;
    // Reads first, so that an answer that came in is never taken for a time-out.
    read_answers(answers);
    const Clock::time_point now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A deadline equal to now counts as passed: a 500 ms get sent at t and collected at
        // exactly t + 500 ms is reported unanswered.
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        answers.push_back(ScanAnswer{it->second.tag, false, 0, "", it->second.address});
        it = pending_.erase(it);
    }
    return answers;
}

void NetSnmpScanner::cancel_all() {
    // Later answers to cleared gets are dropped by `read_answers`, since their identifiers are
    // gone.
    pending_.clear();
    failed_.clear();
}

}  // namespace talvern
