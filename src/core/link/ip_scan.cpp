#include "core/link/ip_scan.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/link/hub_entries.h"
#include "core/link/scan_ranges.h"
#include "core/link/snmp_endpoint.h"
#include "core/platform/event_loop.h"
#include "core/platform/snmp_manager.h"
#include "core/platform/snmp_scanner.h"

namespace talvern {

namespace {

constexpr int attemptsPerAddress = 12;
// Every address of the 20 ranges at once: each waits out its own attempts
// side by side with the others, so the scan takes about as long as one
// silent address, whatever the number of ranges.
constexpr int maxInFlight = LinkState::scanRangeCount * 254;
constexpr int loopTurnMs = 10;

bool is_hub_part_number(const std::string& value) {
    const std::string head = value.substr(0, 7);
    return head == "krv824U" || head == "KRV824U";
}

// The reply time-out of one attempt: the seconds of the dialog's Text1.
int attempt_timeout_ms(const Console& console) {
    const std::string& text = console.select_link.Text1.text();
    double seconds = 0;
    try {
        seconds = std::stod(text);
    } catch (const std::exception&) {
        seconds = 0;
    }
    return std::max(1, static_cast<int>(seconds * 1000.0));
}

// One address of the scan and what became of it.
struct Target {
    std::string address;
    int attempts = 0;
    std::optional<bool> hub;  // known once its exchange is over
};

// Asks many addresses at once. Each address keeps the rule of the exchange:
// up to 12 attempts of one time-out each, an answer without a value is no
// answer, an error status ends it, and an answer from another agent than the
// one asked does not count.
class IpScan {
public:
    IpScan(Console& console, std::vector<std::string> addresses, std::string identifier)
        : console_(console), identifier_(std::move(identifier)) {
        for (std::string& address : addresses) targets_.push_back(Target{std::move(address), 0, std::nullopt});
    }

    void run() {
        ProgressBar& bar = console_.select_link.ProgressBar1;
        bar.set_range(0, static_cast<int>(targets_.size()));
        bar.set_value(0);
        SnmpScanner& scanner = console_.platform.scanner;
        while (listed_ < targets_.size() && !console_.ended()) {
            while (in_flight_ < maxInFlight && next_ < targets_.size()) send(next_++);
            console_.loop.process_events(loopTurnMs);
            for (const ScanAnswer& answer : scanner.collect()) take(answer);
            list_finished();
        }
        scanner.cancel_all();
    }

private:
    void send(std::size_t index) {
        Target& target = targets_[index];
        ++target.attempts;
        if (target.attempts == 1) ++in_flight_;
        console_.platform.scanner.send_get(static_cast<int>(index), target.address, console_.state.read_community,
                                           identifier_, attempt_timeout_ms(console_));
    }

    void finish(Target& target, bool hub) {
        target.hub = hub;
        --in_flight_;
        console_.select_link.ProgressBar1.set_value(++done_);
    }

    void take(const ScanAnswer& answer) {
        if (answer.tag < 0 || static_cast<std::size_t>(answer.tag) >= targets_.size()) return;
        Target& target = targets_[static_cast<std::size_t>(answer.tag)];
        if (answer.answered) log_answer(answer);
        if (target.hub) return;
        if (answer.answered && answer.error_status != 0) return finish(target, false);
        if (answer.answered && !answer.value.empty()) {
            const std::string value = answer.from == target.address ? answer.value : "no";
            return finish(target, is_hub_part_number(value));
        }
        if (target.attempts < attemptsPerAddress) return send(static_cast<std::size_t>(answer.tag));
        finish(target, false);
    }

    // An agent's answer goes to the snmp category of the diagnostic log; the
    // silent addresses of a scan would drown it, so they do not.
    void log_answer(const ScanAnswer& answer) {
        log_to(console_.platform.log, LogCategory::snmp, [&] {
            const std::string get = "get " + identifier_ + " at " + answer.from;
            if (answer.error_status != 0) return get + ": error status " + std::to_string(answer.error_status);
            return get + " = " + answer.value;
        });
    }

    // Lists the hubs whose turn has come: an address is listed only when
    // every address before it is over, so the lists keep address order. No
    // pause between the two lists: it would hold back every retry in flight.
    void list_finished() {
        while (listed_ < targets_.size() && targets_[listed_].hub) {
            const Target& target = targets_[listed_++];
            console_.state.agent_address = target.address;
            if (!*target.hub) continue;
            console_.select_link.LinkList1.add_item(agent_link_entry(target.address));
            console_.main.SwitchList.add_item(agent_switch_entry(target.address));
            console_.main.SwitchList.set_visible(true);
            console_.select_link.LinkList1.set_list_index(0);
        }
    }

    Console& console_;
    std::string identifier_;
    std::vector<Target> targets_;
    std::size_t next_ = 0;
    std::size_t listed_ = 0;
    int in_flight_ = 0;
    int done_ = 0;
};

void load_mibs(Console& console) {
    for (const char* mib : {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"})
        console.platform.mibs.load_mib(console.mib_file(mib));
}

}  // namespace

void scan_ip_ranges(Console& console) {
    console.state.snmp_polling_off = false;
    bool any_valid = false;
    for (int k = 0; k < LinkState::scanRangeCount; ++k) any_valid = any_valid || scan_range_bounds(console, k);
    if (!any_valid) return console.message("No Set Auto-Scan IP Address !!");

    load_mibs(console);
    console.platform.scanner.set_endpoint(read_snmp_endpoint(console.platform.profile, console.state.ipset_path));
    const std::string part_number = console.platform.mibs.object_identifier("poeSystemProductPartNumber");
    console.select_link.LinkList1.clear();

    // The ranges before one that ends at 255 are scanned; nothing of it or
    // after it is asked.
    std::vector<std::string> addresses;
    bool ends_at_255 = false;
    for (int k = 0; k < LinkState::scanRangeCount && !ends_at_255; ++k) {
        const auto bounds = scan_range_bounds(console, k);
        if (!bounds) continue;
        ends_at_255 = bounds->high == 255;
        for (int i = bounds->low; i <= bounds->high && !ends_at_255; ++i)
            addresses.push_back(scan_range_address(console, k, i));
    }
    // Without the object's identifier no exchange can be made: nothing is listed.
    if (part_number.empty()) addresses.clear();
    IpScan(console, std::move(addresses), part_number + ".0").run();
    if (ends_at_255 && !console.ended()) console.message("Last IP Address can't setting to 255 !!");
}

}  // namespace talvern
