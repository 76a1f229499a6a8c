/*
 * Carries out SNMP gets and sets for the console on the one request object held in the SNMP
 * session, sent through the platform's SNMP manager. prepare clears that request, points the
 * manager at the agent and builds the object identifier; read_object then runs either the polling
 * wait_loop or the slow wait_loop3, while a set needs prepare_write before send_write.
 * note_snmp_reply sets the session's reply flag that both loops test. Every send goes through
 * exchange, which logs the object and value when the snmp log category is on.
 */
#include "core/snmp/snmp_exchange.h"

#include <iterator>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/link/supervision.h"
#include "core/platform/event_loop.h"
#include "core/platform/snmp_manager.h"
#include "core/snmp/snmp_session_writer.h"

namespace talvern {

namespace {

// A polling send waits up to pollingWaitSeconds for its reply and is repeated at most pollingSends
// times; the slow read instead relies on a long manager time-out with slowSends sends.
constexpr int pollingTimeoutMs = 1200;
constexpr double pollingWaitSeconds = 2.0;
constexpr int pollingSends = 12;
constexpr int slowTimeoutMs = 6000;
constexpr int slowSends = 3;

SnmpManager& manager(Console& console) { return console.platform.snmp; }

// The names of SNMP's error statuses, for the log.
std::string error_status_text(int status) {
    static const char* const names[] = {"noError",
                                        "tooBig",
                                        "noSuchName",
                                        "badValue",
                                        "readOnly",
                                        "genErr",
                                        "noAccess",
                                        "wrongType",
                                        "wrongLength",
                                        "wrongEncoding",
                                        "wrongValue",
                                        "noCreation",
                                        "inconsistentValue",
                                        "resourceUnavailable",
                                        "commitFailed",
                                        "undoFailed",
                                        "authorizationError",
                                        "notWritable",
                                        "inconsistentName"};
    const std::string number = std::to_string(status);
    // A status outside the table, such as -1 or 19, logs as the bare number; 5 logs as "5
    // (genErr)".
    if (status < 0 || status >= static_cast<int>(std::size(names))) return number;
    return number + " (" + names[status] + ")";
}

// Sends the request. With the snmp category on, the exchange goes to the
// diagnostic log by its object and value; the community never does.
SnmpSendResult exchange(Console& console, SnmpRequest& request) {
    LogSink& log = console.platform.log;
    // With the category off no line is built and the send goes straight to the manager.
    if (!log.enabled(LogCategory::snmp)) return manager(console).send(request);
    const bool set = request.request_type == snmpSet;
    // The line starts before the send so that a set shows the value sent; a get shows the value
    // only after the send has filled it in.
    std::string line = (set ? "set " : "get ") + request.identifier;
    if (set) line += " = " + request.value;
    const SnmpSendResult sent = manager(console).send(request);
    // A failed send wins over an error status, which wins over the answer; a set with neither adds
    // nothing more.
    if (!sent.ok)
        line += ": " + sent.reason;
    else if (request.error_status != 0)
        line += ": error status " + error_status_text(request.error_status);
    else if (!set)
        line += " = " + request.value;
    log.write(LogCategory::snmp, line);
    return sent;
}

void prepare(Console& console, const std::string& name, int instance) {
    LinkState& state = console.state;
    SnmpRequest& request = SnmpSessionWriter(state.snmp).request();
    // Clearing first keeps the value, type and community of the previous exchange out of this one;
    // callers fill those in after prepare.
    request.clear();
    manager(console).set_agent(state.agent_address);
    // An instance of 3 gives the object's identifier followed by ".3".
    request.identifier = console.platform.mibs.object_identifier(name) + "." + std::to_string(instance);
}

}  // namespace

void apply_snmp_loss_rule(Console& console) { snmp_exchange_done(console, false); }

void note_snmp_reply(Console& console) { SnmpSessionWriter(console.state.snmp).set_reply_arrived(true); }

bool wait_loop(Console& console) {
    LinkState& state = console.state;
    SnmpRequest& request = SnmpSessionWriter(state.snmp).request();
    manager(console).set_timeout_ms(pollingTimeoutMs);
    request.community = state.read_community;
    SnmpSessionWriter(state.snmp).set_reply_arrived(false);
    // Only a reply with a non-empty value counts as answered: an empty one resets the flag, so the
    // same request is sent again, up to 12 sends. A non-zero error status ends the loop at once
    // with true, and read_object then rejects it.
    for (int tries = 0;;) {
        const double sent_at = console.loop.monotonic_seconds();
        // A send the manager refuses ends the read at once; only an SNMP link counts it as a lost
        // exchange.
        if (!exchange(console, request).ok) {
            if (state.connection_type == LinkType::snmp) apply_snmp_loss_rule(console);
            return false;
        }
        // One turn at least, so that a pass of many reads keeps the window alive.
        do {
            // Running the event loop is what lets the reply handler set the flag tested below.
            console.loop.process_events(0);
        } while (!state.snmp.reply_arrived() && console.loop.monotonic_seconds() <= sent_at + pollingWaitSeconds);
        if (request.error_status == 0) {
            if (request.value.empty()) SnmpSessionWriter(state.snmp).set_reply_arrived(false);
            if (!state.snmp.reply_arrived() && ++tries < pollingSends) continue;
        }
        // Every true return resets the supervision's failure count, including after the twelfth
        // unanswered send.
        clear_snmp_failures(state);
        return true;
    }
}

bool wait_loop3(Console& console) {
    LinkState& state = console.state;
    SnmpRequest& request = SnmpSessionWriter(state.snmp).request();
    manager(console).set_timeout_ms(slowTimeoutMs);
    request.community = state.read_community;
    // No events run between sends, so a send counts as answered only when the reply flag was set
    // while the manager's send ran. These failures neither reach the loss rule nor reset the
    // failure count.
    for (int tries = 0; tries < slowSends; ++tries) {
        SnmpSessionWriter(state.snmp).set_reply_arrived(false);
        if (exchange(console, request).ok && state.snmp.reply_arrived()) return true;
    }
    return false;
}

bool read_object(Console& console, const std::string& name, int instance, bool slow, std::string& value) {
    // The rest of a pass whose link Set Link has moved to the serial line.
    if (console.state.snmp_polling_off) return false;
    prepare(console, name, instance);
    SnmpRequest& request = SnmpSessionWriter(console.state.snmp).request();
    // Set after prepare, because prepare clears the request.
    request.request_type = snmpGet;
    const bool answered = slow ? wait_loop3(console) : wait_loop(console);
    // On false `value` is left as it was.
    if (!answered || request.error_status != 0) return false;
    console.state.last_good_reply = console.loop.monotonic_seconds();
    value = request.value;
    log_line(console, value);
    // Clearing the answer after use leaves no stale value in the shared request.
    request.value.clear();
    return true;
}

std::string prepare_write(Console& console, const std::string& name, int instance, int value_type,
                          const std::string& value, int timeout_ms) {
    prepare(console, name, instance);
    LinkState& state = console.state;
    SnmpRequest& request = SnmpSessionWriter(state.snmp).request();
    request.value_type = value_type;
    request.value = value;
    // A set uses the set community, a read the read community.
    request.community = state.set_community;
    request.request_type = snmpSet;
    manager(console).set_timeout_ms(timeout_ms);
    SnmpSessionWriter(state.snmp).set_reply_arrived(false);
    // For name "poePortPowerEnable" and instance 3 this gives "poePortPowerEnable.3", used only in
    // send_write's messages.
    return name + "." + std::to_string(instance);
}

Outcome send_write(Console& console, const std::string& what) {
    SnmpRequest& request = SnmpSessionWriter(console.state.snmp).request();
    // Zeroed so that a status left over from an earlier exchange cannot read as a refusal.
    request.error_status = 0;
    const SnmpSendResult sent = exchange(console, request);
    // A failed send is reported as no answer, a non-zero error status as a refusal; send_write
    // does not look at the reply flag.
    if (!sent.ok) {
        const std::string text = "SNMP set of " + what + ": " + sent.reason;
        log_message(console, text);
        return Outcome::no_answer(text);
    }
    if (request.error_status == 0) return Outcome::done();
    const std::string text =
        "SNMP set of " + what + " refused by the hub: error status " + error_status_text(request.error_status);
    log_message(console, text);
    return Outcome::refused(text);
}

}  // namespace talvern
