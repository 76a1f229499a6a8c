/*
 * Implements the setters and operator actions of form controls, timers and forms. Most setters
 * return early when the value is unchanged and otherwise notify every listener, so views hear only
 * of real changes. CheckBox and ScrollBar setters also run their handlers. Operator actions such
 * as click, choose and type_key do nothing on a disabled control. A Timer wraps an EventLoop timer
 * id, with -1 meaning none is running.
 */
#include "core/forms/controls.h"

#include <algorithm>

#include "core/platform/event_loop.h"

namespace talvern {

void Control::changed() const {
    for (const auto& listener : listeners_) listener();
}

void Control::set_visible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    changed();
}

void Control::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    changed();
}

void Control::set_tooltip(const std::string& t) {
    if (tooltip_ == t) return;
    tooltip_ = t;
    changed();
}

void Label::set_caption(const std::string& c) {
    if (caption_ == c) return;
    caption_ = c;
    changed();
}

void Label::set_fore_colour(Colour c) {
    if (fore_colour_ == c) return;
    fore_colour_ = c;
    changed();
}

void Button::set_caption(const std::string& c) {
    if (caption_ == c) return;
    caption_ = c;
    changed();
}

void Button::click() {
    if (enabled() && on_click) on_click();
}

// The handler runs after the listeners and only on a real change, so setting the same value from
// code fires nothing.
void CheckBox::set_value(int v) {
    if (value_ == v) return;
    value_ = v;
    changed();
    if (on_click) on_click();
}

void CheckBox::click() {
    if (!enabled()) return;
    set_value(value_ == vbChecked ? vbUnchecked : vbChecked);
}

void TextBox::set_text(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    changed();
}

void ListControl::add_item(const std::string& item) {
    items_.push_back(item);
    changed();
}

void ListControl::clear() {
    // Does not notify when already empty with nothing selected; otherwise the generation changes
    // and dropped_front restarts at 0.
    if (items_.empty() && index_ == -1) return;
    items_.clear();
    index_ = -1;
    dropped_front_ = 0;
    ++generation_;
    changed();
}

void ListControl::trim_front(std::size_t max_items) {
    if (items_.size() <= max_items) return;
    // With 105 items and max 100, 5 are dropped; a selection at 7 becomes 2, and one at 3 becomes
    // -1.
    const auto drop = static_cast<std::ptrdiff_t>(items_.size() - max_items);
    items_.erase(items_.begin(), items_.begin() + drop);
    dropped_front_ += static_cast<std::size_t>(drop);
    if (index_ >= 0) index_ = index_ >= drop ? index_ - static_cast<int>(drop) : -1;
    changed();
}

bool ListControl::set_list_index(int i) {
    // Valid indexes run from -1 to list_count()-1; choosing one copies that item into the edit
    // text.
    if (i < -1 || i >= list_count()) return false;
    if (index_ != i) {
        index_ = i;
        text_ = i >= 0 ? items_[static_cast<std::size_t>(i)] : std::string();
        changed();
    }
    return true;
}

void ListControl::set_text(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    changed();
}

void ListControl::choose(int i) {
    if (!enabled() || !set_list_index(i)) return;
    if (on_click) on_click();
}

void TextBox::type_key(int key) {
    // A locked box, or a filter that refuses the key, drops it; the filter sees backspace (8) too.
    if (!enabled() || locked() || (accepts_key && !accepts_key(key))) return;
    if (key == 8) {
        if (!text_.empty()) set_text(text_.substr(0, text_.size() - 1));
        return;
    }
    // Appends only while the text is below max_length; 0 means there is no limit.
    if (max_length_ == 0 || text_.size() < max_length_) set_text(text_ + static_cast<char>(key));
}

void ScrollBar::set_value(int v) {
    // Clamped first, so 150 on a 0..100 bar stores 100, and nothing fires if the value was already
    // 100.
    v = std::clamp(v, min_, max_);
    if (value_ == v) return;
    value_ = v;
    changed();
    if (on_change) on_change();
}

void Lamp::set_colour(Colour c) {
    if (colour_ == c) return;
    colour_ = c;
    changed();
}

void ProgressBar::set_range(int min, int max) {
    if (min_ == min && max_ == max) return;
    min_ = min;
    max_ = max;
    changed();
}

void ProgressBar::set_value(int v) {
    if (value_ == v) return;
    value_ = v;
    changed();
}

Timer::Timer(EventLoop& loop, std::string name, int interval_ms)
    : loop_(loop), name_(std::move(name)), interval_(interval_ms) {}

Timer::~Timer() { disarm(); }

// A running timer is stopped and started again, so the new interval counts from now.
void Timer::set_interval(int ms) {
    interval_ = ms;
    if (enabled_) {
        disarm();
        arm();
    }
}

void Timer::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (e)
        arm();
    else
        disarm();
}

void Timer::arm() {
    // An interval of zero or less arms nothing and leaves id_ at -1, so the timer reports enabled
    // but never ticks.
    if (interval_ <= 0) return;
    // The callback captures this; the destructor's disarm stops the loop's timer before the Timer
    // goes away.
    id_ = loop_.start_timer(interval_, [this] {
        if (on_tick) on_tick();
    });
}

void Timer::disarm() {
    if (id_ < 0) return;
    loop_.stop_timer(id_);
    id_ = -1;
}

void Form::changed() const {
    for (const auto& listener : listeners_) listener();
}

void Form::set_caption(const std::string& c) {
    if (caption_ == c) return;
    caption_ = c;
    changed();
}

void Form::show() {
    if (visible_) return;
    visible_ = true;
    changed();
}

void Form::close() {
    // on_close runs before hide, while the form is still visible.
    if (!close_box_ || !visible_) return;
    if (on_close) on_close();
    hide();
}

void Form::hide() {
    if (!visible_) return;
    visible_ = false;
    changed();
}

}  // namespace talvern
