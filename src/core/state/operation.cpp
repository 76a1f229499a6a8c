#include "core/state/operation.h"

#include <utility>

namespace talvern {

namespace {

std::size_t index_of(OperationKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

void Operations::start(OperationKind kind, OperationReport report) {
    finish(kind, Outcome::cancelled("another operation of the same kind started"));
    reports_[index_of(kind)] = std::move(report);
}

void Operations::progress(OperationKind kind, int done, int total) const {
    const OperationReport& report = reports_[index_of(kind)];
    if (report.progress) report.progress(done, total);
}

void Operations::finish(OperationKind kind, const Outcome& outcome) {
    // Forgotten before it is told: the one told may start the next operation.
    const OperationReport report = std::exchange(reports_[index_of(kind)], {});
    if (report.finished) report.finished(outcome);
}

}  // namespace talvern
