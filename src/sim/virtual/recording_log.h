#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/platform/log_sink.h"

namespace talvern::sim {

// A diagnostic log that keeps its lines; every category is off until switched
// on. It keeps what it is given even in a category that is off, so that a
// line written without asking shows.
class RecordingLog : public LogSink {
public:
    struct Line {
        LogCategory category;
        std::string text;
    };

    void switch_on(LogCategory category) { on_.insert(category); }
    bool enabled(LogCategory category) const override { return on_.count(category) != 0; }
    void write(LogCategory category, const std::string& text) override { lines.push_back({category, text}); }

    // The texts of one category's lines.
    std::vector<std::string> of(LogCategory category) const {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            if (line.category == category) texts.push_back(line.text);
        return texts;
    }

    std::vector<Line> lines;

private:
    std::set<LogCategory> on_;
};

}  // namespace talvern::sim
