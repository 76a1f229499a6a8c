// Any answer texts of an SNMP agent: first the conversions on one text, then
// a system pass and a port pass of the polling cycle, whose every get the
// input answers with a text, an error status or silence. The port count the
// agent gives can be any number; the pass still asks for no port past 24.
#include "core/snmp/snmp_conversions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "check.h"
#include "core/app/wiring.h"
#include "core/console/console.h"
#include "core/snmp/snmp_cycle.h"
#include "sim/virtual/virtual_platform.h"

namespace {

using namespace talvern;

void check_conversions(const std::string& text, unsigned max) {
    const long number = leading_number(text);
    const FieldValue field = field_number(text, max);
    check(field.value <= max, "a field value fits its field");
    check(field.clamped == (number < 0 || number > static_cast<long>(max)), "clamping is reported exactly");
    if (!field.clamped) check(field.value == static_cast<unsigned>(number), "a fitting number is taken as it is");
    check(voltage_digits(text) <= 999, "a voltage fits three digits");
    check(leading_number(text + "x9") == number, "the number ends at the first non-digit");
}

// An agent whose answers the input gives, get by get; the operator leaves at
// the disconnect dialog, which ends the console.
class AnsweringAgent : public SnmpManager, public OperatorHost {
public:
    AnsweringAgent(sim::VirtualEventLoop& loop, FuzzedDataProvider& in) : loop_(loop), in_(in) {}

    SnmpSendResult open() override { return {}; }
    void close() override {}
    void set_timeout_ms(int ms) override { timeout_ms_ = ms; }
    void set_agent(const std::string&) override {}
    std::string agent() const override { return ""; }
    void set_on_reply(std::function<void()> handler) override { on_reply_ = std::move(handler); }
    SnmpSendResult send(SnmpRequest& request) override {
        const std::string& identifier = request.identifier;
        const std::size_t dot = identifier.rfind('.');
        if (dot != std::string::npos && identifier.size() - dot <= 4)
            highest_instance = std::max(highest_instance, std::stoi(identifier.substr(dot + 1)));
        switch (in_.ConsumeIntegralInRange(0, 7)) {
            case 0: loop_.sleep_ms(timeout_ms_); return {false, "no answer"};
            case 1: request.error_status = in_.ConsumeIntegralInRange(1, 20); break;
            default: request.error_status = 0; request.value = in_.ConsumeRandomLengthString(24);
        }
        loop_.sleep_ms(1);
        if (on_reply_) on_reply_();
        return {};
    }

    MessageAnswer message_box(const std::string&, const std::string&, MessageButtons) override {
        return MessageAnswer::no;
    }
    std::string open_file(const OpenFileRequest&) override { return ""; }
    std::string save_file(const OpenFileRequest&) override { return ""; }
    void show_modal(Form& form) override {
        if (form.name() == "DisConnectDialog") console->disconnect.Command2.click();
    }

    Console* console = nullptr;
    int highest_instance = 0;

private:
    sim::VirtualEventLoop& loop_;
    FuzzedDataProvider& in_;
    int timeout_ms_ = 0;
    std::function<void()> on_reply_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    check_conversions(in.ConsumeRandomLengthString(40), in.ConsumeIntegral<unsigned>());

    sim::VirtualPlatform rig;
    AnsweringAgent agent(rig.loop, in);
    Console console{Platform{rig.loop, rig.serial, agent, rig.scanner, rig.mibs, agent, rig.profile, rig.windows,
                             rig.folder.string()}};
    wire_console(console);
    agent.console = &console;
    LinkState& state = console.state;
    state.connection_type = LinkType::snmp;
    state.link_mode = LinkType::snmp;
    state.snmp_polling_off = false;
    state.settings_reload_pending = in.ConsumeBool();

    snmp_system_pass(console);
    if (!console.ended()) snmp_port_pass(console);
    check(agent.highest_instance <= portCount, "no port past the hub's last is asked for, whatever count it gave");
    return 0;
}
