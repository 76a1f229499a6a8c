#include "qt/qt_serial_port.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "qt/serial_device_access.h"

#ifdef __linux__
#include <linux/serial.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace talvern::qt {

namespace {

// USB and ACM adapters first, then the rest; by name, numbers compared as numbers.
bool device_before(const QSerialPortInfo& a, const QSerialPortInfo& b) {
    auto key = [](const QSerialPortInfo& info) {
        const QString name = info.portName();
        const bool usb = name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit()) --digits;
        const QString stem = name.left(digits);
        const int number = digits < name.size() ? name.mid(digits).toInt() : -1;
        return std::make_tuple(!usb, stem.toStdString(), number, name.toStdString());
    };
    return key(a) < key(b);
}

struct LineSettings {
    qint32 baud = 19200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits data_bits = QSerialPort::Data8;
    QSerialPort::StopBits stop_bits = QSerialPort::OneStop;
};

// "19200,N,8,1" and the like; nothing when a field is not understood.
std::optional<LineSettings> parse_settings(const std::string& text) {
    std::vector<std::string> fields;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    if (fields.size() != 4) return std::nullopt;
    LineSettings line;
    try {
        line.baud = std::stoi(fields[0]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    static const std::map<std::string, QSerialPort::Parity> parities{{"N", QSerialPort::NoParity},
                                                                     {"E", QSerialPort::EvenParity},
                                                                     {"O", QSerialPort::OddParity},
                                                                     {"M", QSerialPort::MarkParity},
                                                                     {"S", QSerialPort::SpaceParity}};
    static const std::map<std::string, QSerialPort::DataBits> data{
        {"5", QSerialPort::Data5}, {"6", QSerialPort::Data6}, {"7", QSerialPort::Data7}, {"8", QSerialPort::Data8}};
    static const std::map<std::string, QSerialPort::StopBits> stops{
        {"1", QSerialPort::OneStop}, {"1.5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
    std::string parity = fields[1];
    std::transform(parity.begin(), parity.end(), parity.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!parities.contains(parity) || !data.contains(fields[2]) || !stops.contains(fields[3]) || line.baud <= 0)
        return std::nullopt;
    line.parity = parities.at(parity);
    line.data_bits = data.at(fields[2]);
    line.stop_bits = stops.at(fields[3]);
    return line;
}

OpenResult open_failure(QSerialPort::SerialPortError error, const QString& text, const std::string& path) {
    const std::string reason = text.toStdString();
    switch (error) {
        case QSerialPort::DeviceNotFoundError: return {portNotFound, reason};
        case QSerialPort::OpenError: return {portAlreadyOpen, reason};
        case QSerialPort::PermissionError: return {portOpenFailed, reason + " (" + permission_reason(path) + ")"};
        default: return {portOpenFailed, reason};
    }
}

bool file_exists(const std::string& path) { return QFile::exists(QFile::decodeName(path.c_str())); }

// The loop watches the port again this many characters before a reply can be
// whole, so a late turn of the loop does not hold the reply back.
constexpr qint64 quietMarginCharacters = 2;

// The fewest bits a character takes on the line: start, data, parity and stop bits.
qint64 character_bits(const QSerialPort& port) {
    return 1 + port.dataBits() + (port.parity() == QSerialPort::NoParity ? 0 : 1) +
           (port.stopBits() == QSerialPort::TwoStop ? 2 : 1);
}

// Qt's notifier that reads the open port when the driver reports it readable.
QSocketNotifier* find_read_notifier(const QSerialPort& port) {
    for (QSocketNotifier* notifier : port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == port.handle() && notifier->isEnabled())
            return notifier;
    return nullptr;
}

}  // namespace

QtSerialPort::QtSerialPort(std::string program_folder) : program_folder_(std::move(program_folder)) {
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { on_data_arrived(); });
    raise_timer_.setSingleShot(true);
    QObject::connect(&raise_timer_, &QTimer::timeout, &port_, [this] { deliver_raised(); });
    quiet_timer_.setSingleShot(true);
    quiet_timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&quiet_timer_, &QTimer::timeout, &port_, [this] { end_quiet(); });
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        QObject::connect(loop, &QAbstractEventDispatcher::awake, &port_, [this] {
            input_discarded_ = false;
            driver_read_ = false;
        });
        // Glib's loop says it is awake only in turns that do not wait.
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, &port_, [this] { driver_read_ = false; });
        sees_loop_turns_ = true;
    }
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { on_error(error); });
}

QtSerialPort::~QtSerialPort() {
    port_.disconnect();
    if (port_.isOpen()) port_.close();
    end_quiet();
}

std::string QtSerialPort::device_path(int number) const {
    // The open port stays on its device whatever the settings file says now.
    if (port_.isOpen() && number == number_) return opened_path_;
    const std::string key = "COM" + std::to_string(number);
    std::string mapped = profile_.read(settings_file().path, "Serial", key, "", 255);
    if (!mapped.empty()) return mapped;
    QList<QSerialPortInfo> devices = QSerialPortInfo::availablePorts();
    std::sort(devices.begin(), devices.end(), device_before);
    if (number < 1 || number > devices.size()) return "";
    return devices.at(number - 1).systemLocation().toStdString();
}

SettingsFile QtSerialPort::settings_file() const {
    return settings_file_ ? *settings_file_ : locate_settings_file(program_folder_, "", SystemEnvironment());
}

std::string QtSerialPort::no_device_reason() const {
    const std::string port = "COM" + std::to_string(number_);
    const SettingsFile settings = settings_file();
    std::string reason = "there is no serial device for " + port + ": ";
    if (file_exists(settings.path)) return reason + settings.path + " maps no device to it ([Serial] " + port + "=)";
    reason += "no settings file maps one to it (looked for ";
    for (std::size_t i = 0; i < settings.looked_at.size(); ++i)
        reason += (i == 0 ? "" : " and ") + settings.looked_at[i];
    return reason + ")";
}

void QtSerialPort::set_settings(const std::string& settings) {
    settings_ = settings;
    end_quiet();
    if (port_.isOpen()) apply_settings();
}

bool QtSerialPort::apply_settings() {
    wake_count_ = -1;
    const auto line = parse_settings(settings_);
    return line && port_.setBaudRate(line->baud) && port_.setParity(line->parity) &&
           port_.setDataBits(line->data_bits) && port_.setStopBits(line->stop_bits) &&
           port_.setFlowControl(QSerialPort::NoFlowControl);
}

OpenResult QtSerialPort::open() {
    if (port_.isOpen()) return {portAlreadyOpen, "the port is already open"};
    if (number_ < 1 || number_ > 16) return {portInvalid, "COM" + std::to_string(number_) + " is not a port number"};
    if (!parse_settings(settings_)) return {portInvalid, "the line settings \"" + settings_ + "\" are not valid"};
    const std::string path = device_path(number_);
    if (path.empty()) return {portNotFound, no_device_reason()};
    port_.setPortName(QString::fromStdString(path));
    if (!port_.open(QIODevice::ReadWrite)) {
        const OpenResult failed = open_failure(port_.error(), port_.errorString(), path);
        port_.clearError();
        return failed;
    }
    if (!apply_settings()) {
        const OpenResult failed{portOpenFailed, port_.errorString().toStdString()};
        close();
        return failed;
    }
    opened_path_ = path;
    written_since_discard_ = true;
    input_discarded_ = false;
    driver_read_ = false;
    receive_signalled_ = false;
    overruns_ = -1;
    counts_overruns_ = true;
    overrun_since_last_check();
    wake_at_threshold();
    return {};
}

void QtSerialPort::close() {
    ++generation_;
    receive_signalled_ = false;
    opened_path_.clear();
    if (port_.isOpen()) port_.close();
    end_quiet();
}

void QtSerialPort::set_rthreshold(int bytes) {
    rthreshold_ = bytes;
    receive_signalled_ = false;
    on_ready_read();
}

// The paced line brings a reply a byte at a time; waking the loop for each
// byte costs far more than the reply's handling. With VTIME 0, the terminal
// driver reports the port readable only once VMIN bytes wait, so the loop
// wakes once per reply. Reads stay non-blocking and take what is there.
void QtSerialPort::wake_at_threshold() {
    const auto missing = static_cast<int>(rthreshold_ - port_.bytesAvailable());
    set_wake_count(std::clamp(missing, 1, 255));
}

void QtSerialPort::set_wake_count(int bytes) {
#ifdef Q_OS_UNIX
    // The terminal is set only when the count changes: a sweep mostly
    // awaits replies of one length.
    if (!port_.isOpen() || bytes == wake_count_) return;
    const int fd = static_cast<int>(port_.handle());
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return;
    line.c_cc[VMIN] = static_cast<cc_t>(bytes);
    line.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &line) == 0) wake_count_ = bytes;
#else
    (void)bytes;
#endif
}

bool QtSerialPort::discard_input() {
    if (!port_.isOpen()) return false;
    end_quiet();
    // A second discard before the loop turns again or anything is written:
    // what reached the driver since is taken as coming just after it.
    if (!sees_loop_turns_ || !input_discarded_) port_.clear(QSerialPort::Input);
    input_discarded_ = true;
    port_.readAll();  // what Qt had already taken from the driver
    receive_signalled_ = false;
    return true;
}

bool QtSerialPort::discard_output() {
    if (!port_.isOpen()) return false;
    // Nothing written since the last discard: the driver's queue is still empty.
    if (!written_since_discard_) return true;
    written_since_discard_ = false;
    return port_.clear(QSerialPort::Output);
}

bool QtSerialPort::output(const Bytes& bytes) {
    if (!port_.isOpen()) return false;
    end_quiet();
    written_since_discard_ = true;
    input_discarded_ = false;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 written = write_through(data, size);
    if (written != size) {
        if (port_.write(data + written, size - written) != size - written) return false;
        port_.flush();  // out now, not at the loop's next turn
    }
    begin_quiet();
    return true;
}

// The driver wakes every poller of the port at each character a paced reply
// brings, though the wake count is not reached: the loop's thread woke some
// thirty times per reply. No reply is whole before its own characters have
// crossed the line after the request, so for that long less a margin Qt's
// read notifier is off: the loop does not watch the port, and the wake
// count wakes it once when the reply is whole. Where Qt's event loop changes
// what it watches without a system call, this costs only the timer's expiry.
void QtSerialPort::begin_quiet() {
    const qint64 missing = rthreshold_ - port_.bytesAvailable();
    if (missing <= quietMarginCharacters || port_.baudRate() <= 0) return;
    const qint64 ms = (missing - quietMarginCharacters) * character_bits(port_) * 1000 / port_.baudRate();
    // Qt makes the notifier when the port opens and deletes it when it closes.
    if (!reader_ || reader_->socket() != port_.handle()) reader_ = find_read_notifier(port_);
    if (ms < 1 || !reader_ || !reader_->isEnabled()) return;
    reader_->setEnabled(false);
    quiet_ = true;
    quiet_timer_.start(static_cast<int>(ms));
}

// What arrived meanwhile waits in the driver: the loop reads it as it would have.
void QtSerialPort::end_quiet() {
    if (!std::exchange(quiet_, false)) return;
    quiet_timer_.stop();
    if (reader_) reader_->setEnabled(true);
}

// A request is a few bytes that the driver takes at once; writing it through
// Qt's buffer would arm and disarm its write notifier, waking the loop twice.
qint64 QtSerialPort::write_through(const char* data, qint64 size) {
#ifdef Q_OS_UNIX
    if (port_.bytesToWrite() > 0) return 0;
    const ssize_t written = ::write(static_cast<int>(port_.handle()), data, static_cast<std::size_t>(size));
    return std::max<qint64>(written, 0);
#else
    (void)data;
    (void)size;
    return 0;
#endif
}

// Qt reads all the driver holds when it reads: the first input after that,
// in the same turn of the loop, takes what came since as coming after it.
void QtSerialPort::take_hidden_bytes() {
#ifdef Q_OS_UNIX
    int waiting = 0;
    if (std::exchange(driver_read_, false) || ::ioctl(static_cast<int>(port_.handle()), FIONREAD, &waiting) != 0 ||
        waiting <= 0)
        return;
    set_wake_count(1);
    taking_hidden_bytes_ = true;
    port_.waitForReadyRead(0);
    taking_hidden_bytes_ = false;
#endif
}

Bytes QtSerialPort::input() {
    receive_signalled_ = false;
    if (!port_.isOpen()) return {};
    end_quiet();
    // Input takes what the driver holds as well, however many bytes the
    // receive event waits for: a probe reads a reply shorter than that.
    take_hidden_bytes();
    const qint64 wanted = input_len_ > 0 ? input_len_ : port_.bytesAvailable();
    const QByteArray data = port_.read(wanted);
    return Bytes(data.begin(), data.end());
}

// An overrun can only come with received data: the driver is asked here.
void QtSerialPort::on_data_arrived() {
    driver_read_ = sees_loop_turns_ && !taking_hidden_bytes_;
    if (port_.isOpen() && overrun_since_last_check()) raise_later(comEventOverrun);
    on_ready_read();
}

void QtSerialPort::on_ready_read() {
    if (!port_.isOpen()) return;
    if (receive_signalled_ || rthreshold_ <= 0) return;
    if (port_.bytesAvailable() < rthreshold_) {
        wake_at_threshold();
        return;
    }
    receive_signalled_ = true;
    raise_later(comEvReceive);
}

// A zero timer rather than a posted call: posting wakes the loop through its
// wake-up descriptor, once for every reply.
void QtSerialPort::raise_later(int event) {
    raised_.push_back({event, generation_});
    if (!raise_timer_.isActive()) raise_timer_.start(0);
}

// Raises what was raised before this turn of the loop, in order; what the
// handlers raise comes at the next turn.
void QtSerialPort::deliver_raised() {
    const std::vector<Raised> due = std::exchange(raised_, {});
    for (const Raised& raised : due) {
        if (raised.generation != generation_ || !port_.isOpen()) continue;
        if (raised.event == comEvReceive && port_.bytesAvailable() < rthreshold_) {
            receive_signalled_ = false;
            continue;
        }
        event_ = raised.event;
        if (on_comm_) on_comm_();
    }
}

void QtSerialPort::on_error(QSerialPort::SerialPortError error) {
    // A lost device reports its error over and over until the port is
    // closed; the link supervision notices the silence that follows.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !port_.isOpen()) return;
    close();
}

// True when the driver counted a receive overrun since the last call.
bool QtSerialPort::overrun_since_last_check() {
#ifdef __linux__
    if (!counts_overruns_) return false;
    serial_icounter_struct counts{};
    if (::ioctl(static_cast<int>(port_.handle()), TIOCGICOUNT, &counts) != 0) {
        // A pseudo-terminal or USB adapter without counters: not asked again while open.
        counts_overruns_ = errno != ENOTTY && errno != EINVAL;
        return false;
    }
    const long total = static_cast<long>(counts.overrun) + counts.buf_overrun;
    const bool more = overruns_ >= 0 && total > overruns_;
    overruns_ = total;
    return more;
#else
    return false;
#endif
}

}  // namespace talvern::qt
