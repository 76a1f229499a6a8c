#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace talvern {

// The operator's long operations: each reports how far it got and how it ended.
enum class OperationKind {
    download,
    unit_reset,
    factory_defaults,
    flash_save,
    port_control,
    port_description,
    system_name,
};

enum class OutcomeKind {
    done,       // the hub took it
    refused,    // the hub, the link or the file said no; the reason tells why
    no_answer,  // the hub stayed silent
    cancelled,  // the operator (or whoever started it) stopped it
};

struct Outcome {
    OutcomeKind kind = OutcomeKind::done;
    std::string reason;  // why it did not end done; what the operator was told

    static Outcome done() { return {}; }
    static Outcome refused(std::string why) { return {OutcomeKind::refused, std::move(why)}; }
    static Outcome no_answer(std::string why) { return {OutcomeKind::no_answer, std::move(why)}; }
    static Outcome cancelled(std::string why) { return {OutcomeKind::cancelled, std::move(why)}; }
};

// Whoever started an operation: told its progress (`done` of `total` steps)
// and, once, its outcome. Either may be empty.
struct OperationReport {
    std::function<void(int done, int total)> progress;
    std::function<void(const Outcome& outcome)> finished;
};

// The report of the operation of each kind in progress. The window starts
// operations with an empty report: it shows its messages as they happen.
class Operations {
public:
    // Starts an operation of `kind`; a report still waiting for an earlier
    // one of the same kind is told it was cancelled.
    void start(OperationKind kind, OperationReport report);
    void progress(OperationKind kind, int done, int total) const;
    // Tells the outcome once; an operation already finished tells nothing more.
    void finish(OperationKind kind, const Outcome& outcome);

private:
    static constexpr std::size_t kindCount = static_cast<std::size_t>(OperationKind::system_name) + 1;
    std::array<OperationReport, kindCount> reports_;
};

}  // namespace talvern
