#pragma once

#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/file_locations.h"
#include "core/platform/ini_profile.h"
#include "core/platform/serial_port.h"
#include "core/state/link_constants.h"

namespace talvern::qt {

// The console's serial port on QSerialPort. Port n is the device named by
// key "COMn" of section "Serial" in the settings file, else the n-th serial
// device of the machine (USB and ACM devices first, by name).
class QtSerialPort : public SerialPort {
public:
    // Maps the ports by the settings file a program in `program_folder` uses,
    // found afresh at each mapping.
    explicit QtSerialPort(std::string program_folder);
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    // Maps the ports by this settings file instead.
    void set_settings_file(SettingsFile file) { settings_file_ = std::move(file); }

    void set_comm_port(int number) override { number_ = number; }
    int comm_port() const override { return number_; }
    std::string device_path(int number) const override;
    void set_settings(const std::string& settings) override;

    bool port_open() const override { return port_.isOpen(); }
    OpenResult open() override;
    void close() override;

    void set_input_mode(int) override {}
    void set_input_len(int len) override { input_len_ = len; }
    void set_rthreshold(int bytes) override;
    void set_sthreshold(int) override {}
    bool discard_input() override;
    bool discard_output() override;

    bool output(const Bytes& bytes) override;
    Bytes input() override;
    int comm_event() const override { return event_; }
    void set_on_comm(std::function<void()> handler) override { on_comm_ = std::move(handler); }

private:
    bool apply_settings();
    void on_data_arrived();
    void on_ready_read();
    // Asks the driver to wake the loop once the threshold can be met.
    void wake_at_threshold();
    void set_wake_count(int bytes);
    // Lets Qt take what the driver holds below the wake count.
    void take_hidden_bytes();
    void on_error(QSerialPort::SerialPortError error);
    // Raises `event` from the event loop, never inside the caller.
    void raise_later(int event);
    void deliver_raised();
    bool overrun_since_last_check();
    // Writes straight to the device when nothing waits in Qt's buffer;
    // returns the bytes written.
    qint64 write_through(const char* data, qint64 size);
    // The loop stops watching the port for most of an awaited reply's wire
    // time, and watches it again before the reply can be whole.
    void begin_quiet();
    void end_quiet();

    SettingsFile settings_file() const;
    // The reason a port number maps to no device.
    std::string no_device_reason() const;

    std::string program_folder_;
    std::optional<SettingsFile> settings_file_;
    IniProfile profile_;
    QSerialPort port_;
    int number_ = 1;
    std::string settings_ = hubLineSettings;
    int input_len_ = 0;
    int rthreshold_ = 0;
    bool receive_signalled_ = false;
    int event_ = 0;
    unsigned generation_ = 0;  // bumps on close: events of an earlier opening are dropped
    long overruns_ = -1;       // driver's overrun count; -1 where the device has none
    bool counts_overruns_ = true;
    int wake_count_ = -1;      // the VMIN last set; -1 when unknown
    std::string opened_path_;  // the device the open port is on
    std::function<void()> on_comm_;
    struct Raised {
        int event;
        unsigned generation;
    };
    std::vector<Raised> raised_;
    QTimer raise_timer_;
    bool written_since_discard_ = true;
    bool input_discarded_ = false;  // in this turn of the loop, with nothing written since
    bool sees_loop_turns_ = false;
    // Qt read the driver in this turn of the loop, and no input has asked it since.
    bool driver_read_ = false;
    bool taking_hidden_bytes_ = false;
    QPointer<QSocketNotifier> reader_;  // Qt's read notifier of the open port
    bool quiet_ = false;                // the read notifier is off for a reply's wire time
    QTimer quiet_timer_;
};

}  // namespace talvern::qt
