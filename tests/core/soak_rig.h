#pragma once

#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/platform/operator_host.h"
#include "sim/virtual/virtual_platform.h"

namespace talvern::testing {

using Micros = sim::VirtualEventLoop::Micros;
constexpr Micros soakSecond = 1'000'000;
constexpr Micros soakMinute = 60 * soakSecond;
constexpr Micros soakHour = 60 * soakMinute;

// The simulated hours a soak runs: TALVERN_SOAK_HOURS when set, else 24.
inline int soak_hours() {
    constexpr int usual = 24;
    const char* hours = std::getenv("TALVERN_SOAK_HOURS");
    const int asked = hours != nullptr ? std::atoi(hours) : 0;
    return asked > 0 ? asked : usual;
}

// An operator who stays at the console for a day: answers the disconnect
// dialog with "Continue", types the text a command wants into the key-in or
// port dialog, waits for every other modal window to close by itself, and keeps
// only counts and the distinct texts of what was shown.
class SoakOperator : public OperatorHost {
public:
    explicit SoakOperator(sim::VirtualEventLoop& loop) : loop_(loop) {}

    MessageAnswer message_box(const std::string& text, const std::string&, MessageButtons buttons) override {
        messages.insert(text);
        return buttons == MessageButtons::yes_no || buttons == MessageButtons::yes_no_default_no ? MessageAnswer::no
                                                                                                 : MessageAnswer::ok;
    }
    std::string open_file(const OpenFileRequest&) override { return ""; }
    std::string save_file(const OpenFileRequest&) override { return ""; }
    void show_modal(Form& form) override {
        ++modal_counts[form.name()];
        form.show();
        if (form.name() == "DisConnectDialog") {
            console->disconnect.Command1.click();
            return;
        }
        if (form.name() == "KeyInDialog") type(console->key_in_dialog);
        if (form.name() == "PortDialog") type(console->port_dialog);
        if (form.name() == "SelectLink" && choose_link) choose_link();
        if (!loop_.run_until([&form] { return !form.visible(); }, soakMinute)) {
            stuck.insert(form.name());
            form.hide();
        }
    }

    Console* console = nullptr;
    std::function<void()> choose_link;        // in the link dialog
    std::string key_in;                       // what the next key-in dialog gets
    std::set<std::string> messages;           // every message box's text, once
    std::map<std::string, int> modal_counts;  // modal windows shown, by name
    std::set<std::string> stuck;              // modal windows that stayed open a minute

private:
    // "Edit", the text, "Save".
    template <typename Dialog>
    void type(Dialog& dialog) {
        dialog.Command1.click();
        dialog.Text1.set_text(key_in);
        dialog.Command1.click();
    }

    sim::VirtualEventLoop& loop_;
};

// What the console holds that could grow as it runs, and the heap in use.
struct Footprint {
    std::size_t log_lines = 0;
    std::size_t history_samples = 0;
    std::size_t history_bytes = 0;  // the history's reserved storage
    // malloc's bytes in use, blocks of their own mapping included (0 under a
    // sanitizer's allocator)
    std::size_t heap_in_use = 0;

    static Footprint of(const Console& console) {
        const auto heap = mallinfo2();
        return {console.main.DebugLog.items().size(), console.history.size(),
                console.history.reserved() * sizeof(PowerSample), heap.uordblks + heap.hblkhd};
    }
};

}  // namespace talvern::testing
