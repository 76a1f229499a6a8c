#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace talvern {

class EventLoop;

using Colour = std::uint32_t;  // 0xRRGGBB
constexpr Colour colourYellow = 0xFFFF00;
constexpr Colour colourRed = 0xFF0000;
constexpr Colour colourGreen = 0x00FF00;
constexpr Colour colourWhite = 0xFFFFFF;
constexpr Colour colourBlack = 0x000000;

// Base of every control of a form: a name, visibility, enabled state, an
// optional tool tip and listeners that views use to follow changes.
class Control {
public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    const std::string& name() const { return name_; }
    bool visible() const { return visible_; }
    void set_visible(bool v);
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    const std::string& tooltip() const { return tooltip_; }
    void set_tooltip(const std::string& t);

    void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

protected:
    void changed() const;

private:
    std::string name_;
    bool visible_ = true;
    bool enabled_ = true;
    std::string tooltip_;
    std::vector<std::function<void()>> listeners_;
};

class Label : public Control {
public:
    Label(std::string name, std::string caption) : Control(std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& c);
    Colour fore_colour() const { return fore_colour_; }
    void set_fore_colour(Colour c);

private:
    std::string caption_;
    Colour fore_colour_ = colourBlack;
};

using Frame = Label;

class Button : public Control {
public:
    Button(std::string name, std::string caption) : Control(std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& c);
    std::function<void()> on_click;
    // An operator's click: runs the handler when the button is enabled.
    void click();

private:
    std::string caption_;
};

enum CheckValue : int { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

class CheckBox : public Control {
public:
    CheckBox(std::string name, std::string caption, int value = vbUnchecked)
        : Control(std::move(name)), caption_(std::move(caption)), value_(value) {}
    const std::string& caption() const { return caption_; }
    int value() const { return value_; }
    bool checked() const { return value_ == vbChecked; }
    // Setting the value runs the click handler whenever the value changes,
    // whether the operator or the code sets it.
    void set_value(int v);
    // An operator's click toggles the box.
    void click();
    std::function<void()> on_click;

private:
    std::string caption_;
    int value_;
};

class TextBox : public Control {
public:
    TextBox(std::string name, std::string text = "") : Control(std::move(name)), text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void set_text(const std::string& t);
    bool locked() const { return locked_; }
    void set_locked(bool l) { locked_ = l; }
    // The most characters the operator may type; 0: no limit.
    std::size_t max_length() const { return max_length_; }
    void set_max_length(std::size_t n) { max_length_ = n; }
    // The key filter: a typed key (backspace is 8) for which it returns
    // false is dropped. Without one every key is taken.
    std::function<bool(int key)> accepts_key;
    // An operator's key at the end of the text: a character or a backspace.
    void type_key(int key);

private:
    std::string text_;
    bool locked_ = false;
    std::size_t max_length_ = 0;
};

// Combo and list boxes: items, a selected index (-1: none) and, for combos,
// the text of the edit part.
// A list's entries: the log drops its oldest line at every new one once it
// is full, which a deque does without moving the others.
using ListItems = std::deque<std::string>;

class ListControl : public Control {
public:
    ListControl(std::string name, std::string text = "") : Control(std::move(name)), text_(std::move(text)) {}
    const ListItems& items() const { return items_; }
    int list_count() const { return static_cast<int>(items_.size()); }
    void add_item(const std::string& item);
    void clear();
    // Keeps the list at its newest `max_items` entries.
    void trim_front(std::size_t max_items);
    int list_index() const { return index_; }
    // Selecting an index outside the list is refused (returns false); -1
    // selects nothing and empties the text.
    bool set_list_index(int i);
    const std::string& text() const { return text_; }
    void set_text(const std::string& t);
    // Views follow a growing list incrementally: items dropped from the
    // front so far, and a generation that changes when the list is rebuilt.
    std::size_t dropped_front() const { return dropped_front_; }
    int generation() const { return generation_; }
    std::function<void()> on_click;
    std::function<void()> on_dropdown;
    // The key filter: returns false to drop the key.
    std::function<bool(int key)> on_key_press;
    // An operator's key in the edit part: true when the key is kept.
    bool key_press(int key) { return !on_key_press || on_key_press(key); }
    // An operator's choice of an item: selects it and runs the click handler.
    void choose(int i);

private:
    ListItems items_;
    int index_ = -1;
    std::string text_;
    std::size_t dropped_front_ = 0;
    int generation_ = 0;
};

using ComboBox = ListControl;
using ListBox = ListControl;

// A filled round status lamp.
class Lamp : public Control {
public:
    Lamp(std::string name, Colour c) : Control(std::move(name)), colour_(c) {}
    Colour colour() const { return colour_; }
    void set_colour(Colour c);

private:
    Colour colour_;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string name) : Control(std::move(name)) {}
    int min() const { return min_; }
    int max() const { return max_; }
    int value() const { return value_; }
    void set_range(int min, int max);
    void set_value(int v);

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
};

class ScrollBar : public Control {
public:
    ScrollBar(std::string name, int min, int max) : Control(std::move(name)), min_(min), max_(max) {}
    int min() const { return min_; }
    int max() const { return max_; }
    int value() const { return value_; }
    // Sets the value (kept within min and max) and runs the change handler
    // whenever it changes, whether the operator or the code sets it.
    void set_value(int v);
    std::function<void()> on_change;

private:
    int min_;
    int max_;
    int value_ = 0;
};

// A form's timer: ticks every `interval` ms while enabled; interval 0 never
// ticks. Changing the interval of a running timer starts its count afresh.
class Timer {
public:
    Timer(EventLoop& loop, std::string name, int interval_ms);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    const std::string& name() const { return name_; }
    int interval() const { return interval_; }
    void set_interval(int ms);
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    std::function<void()> on_tick;

private:
    void arm();
    void disarm();

    EventLoop& loop_;
    std::string name_;
    int interval_;
    bool enabled_ = false;
    int id_ = -1;
};

// A window: caption and visibility; views show and hide it accordingly.
class Form {
public:
    Form(std::string name, std::string caption) : name_(std::move(name)), caption_(std::move(caption)) {}
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& c);
    bool visible() const { return visible_; }
    void show();
    void hide();
    void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    // A window without a close box can only be closed by its own buttons.
    bool has_close_box() const { return close_box_; }
    void set_close_box(bool b) { close_box_ = b; }
    // The operator's close box: runs on_close, then hides the window. Ignored
    // when the window has no close box.
    void close();
    std::function<void()> on_close;

private:
    void changed() const;

    std::string name_;
    std::string caption_;
    bool visible_ = false;
    bool close_box_ = true;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace talvern
