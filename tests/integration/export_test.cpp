/*
 * Runs talvern-ctl export against a restartable krv-hubsim and checks the Prometheus text it
 * serves on /metrics. RestartableHub keeps one serial path and one unused loopback address and
 * port, so stop and start bring the same hub back. ExportProcess starts the exporter on port 0 and
 * reads the chosen port from the serving line on its standard error. Scrapes are parsed into a map
 * from series to value, and scrape_until polls every 250 ms until a predicate holds. The main test
 * compares every series with status --json read on the other link, then follows a port switched
 * off and a hub stopped and restarted. Other tests check an address already in use and the
 * monitoring files.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "integration/ctl_program.h"
#include "integration/http_get.h"
#include "support/child_process.h"

namespace talvern {
namespace {

using testing::bin_dir;
using testing::ChildProcess;
using testing::CtlFolder;
using testing::CtlRun;
using testing::shell_quoted;
using Clock = std::chrono::steady_clock;

// One scrape: each series ("name{labels}") and its value.
using Series = std::map<std::string, double>;

// Each line is split at its last space, so a label value containing spaces stays in the name. For
// example, talvern_up 1 maps talvern_up to 1. Comments, blank lines and lines without a space are
// skipped, and a value stod cannot read throws.
Series parse_scrape(const std::string& text) {
    Series series;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.rfind(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        series[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return series;
}

bool has_prefix(const Series& series, const std::string& prefix) {
    // Any key that starts with prefix sorts at or after it, and no key without the prefix can sort
    // between, so checking only the first key not below prefix is enough.
    const auto next = series.lower_bound(prefix);
    return next != series.end() && next->first.rfind(prefix, 0) == 0;
}

// port_series("talvern_port_power_watts", 3) gives talvern_port_power_watts{port="3"}.
std::string port_series(const std::string& name, int port) { return name + "{port=\"" + std::to_string(port) + "\"}"; }

// krv-hubsim with its serial line and its agent always at the same place, so
// that it can be stopped and started again: a class 3 device of 6.5 W on
// port 3 and a class 1 device of 3.1 W on port 6.
class RestartableHub {
public:
    explicit RestartableHub(const std::filesystem::path& folder) : serial_link_(folder / "hub") {
        std::uniform_int_distribution<int> octet(1, 254);
        // Address and port are drawn again until udp_in_use reports the pair as unused.
        do {
            address_ = "127." + std::to_string(octet(testing::test_random())) + "." +
                       std::to_string(octet(testing::test_random())) + "." +
                       std::to_string(octet(testing::test_random()));
            port_ = std::uniform_int_distribution<int>(20000, 32000)(testing::test_random());
        } while (testing::udp_in_use(address_, port_));
        start();
    }
    void start() {
        process_ = std::make_unique<ChildProcess>(
            bin_dir() / "krv-hubsim",
            std::vector<std::string>{"--snmp", address_ + ":" + std::to_string(port_), "--serial",
                                     serial_link_.string(), "--no-pacing", "--devices", "3:3:6500,6:1:3100"});
        // Polls every 10 ms for up to 5 s. On timeout it records a non-fatal failure and returns,
        // and the test goes on.
        for (int waited = 0; waited < 5000; waited += 10) {
            if (std::filesystem::exists(serial_link_) && testing::udp_bound(address_, port_)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "krv-hubsim did not start";
    }
    // Destroying the ChildProcess ends the simulator. The serial path, address and port stay the
    // same for the next start.
    void stop() { process_.reset(); }

    const std::string& address() const { return address_; }
    int port() const { return port_; }
    const std::filesystem::path& serial_link() const { return serial_link_; }

private:
    std::filesystem::path serial_link_;
    std::string address_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// talvern-ctl export serving on a free port of 127.0.0.1; its standard error goes to a file.
class ExportProcess {
public:
    // The error file is named after the link, so exporters on COM1 and on an address write to
    // separate files.
    ExportProcess(const CtlFolder& folder, const std::string& ini, const std::string& link)
        : err_file_(folder.path() / ("export-" + link + ".txt")) {
        // exec makes the shell become talvern-ctl, so this ChildProcess is the exporter itself.
        // Port 0 lets the system choose a port.
        const std::string command = "exec " + shell_quoted((bin_dir() / "talvern-ctl").string()) + " --ini " +
                                    shell_quoted(ini) + " --link " + link + " export --listen 127.0.0.1:0 2>" +
                                    shell_quoted(err_file_.string());
        process_ = std::make_unique<ChildProcess>("/bin/sh", std::vector<std::string>{"-c", command});
        const std::string served = "serving http://127.0.0.1:";
        // Reads standard error every 20 ms for up to 10 s. stoi stops at the first non-digit, so
        // ":41234" followed by anything yields 41234. port_ stays 0 if the line never appears.
        for (int waited = 0; waited < 10000 && port_ == 0; waited += 20) {
            const std::string text = err();
            if (const std::size_t at = text.find(served); at != std::string::npos)
                port_ = std::stoi(text.substr(at + served.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::string err() const {
        std::ostringstream text;
        text << std::ifstream(err_file_).rdbuf();
        return text.str();
    }
    int port() const { return port_; }
    // The first scrape within `seconds` that `wanted` accepts; the last one otherwise.
    Series scrape_until(const std::function<bool(const Series&)>& wanted, double seconds, std::string* text = nullptr) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        Series series;
        do {
            const std::optional<std::string> body = testing::http_get(port_, "/metrics");
            if (body) {
                series = parse_scrape(*body);
                if (text != nullptr) *text = *body;
                if (wanted(series)) return series;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        } while (Clock::now() < end);
        return series;
    }

private:
    std::filesystem::path err_file_;
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

// && stops at the first false, so the at() lookups on port 6 run only after has_prefix has found
// that series.
bool powered(const Series& s) {
    return s.count("talvern_up") && s.at("talvern_up") == 1 &&
           has_prefix(s, "talvern_port_detection_status{port=\"6\",status=\"delivering_power\"}") &&
           s.at("talvern_port_detection_status{port=\"3\",status=\"delivering_power\"}") == 1 &&
           s.at("talvern_port_detection_status{port=\"6\",status=\"delivering_power\"}") == 1;
}

// talvern_up is counted before at(), so a scrape without it gives false rather than an exception.
bool up_is(const Series& s, double value) { return s.count("talvern_up") && s.at("talvern_up") == value; }

enum class Link { serial, snmp };

class ExportProgram : public ::testing::TestWithParam<Link> {
protected:
    std::string link_of(Link link) const { return link == Link::serial ? "COM1" : hub.address(); }
    // The simulator's values, read on the other link.
    QJsonObject status_on(Link link) {
        const CtlRun run = folder.run({"--ini", ini, "--link", link_of(link), "status", "--json"});
        EXPECT_EQ(run.status, 0) << run.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    }

    CtlFolder folder;
    // Members initialize in order: folder, then the hub inside folder's path, then ini from the
    // hub's serial path and port.
    RestartableHub hub{folder.path()};
    std::string ini = folder.settings(hub.serial_link(), hub.port());
};
INSTANTIATE_TEST_SUITE_P(Links, ExportProgram, ::testing::Values(Link::serial, Link::snmp),
                         [](const auto& info) { return info.param == Link::serial ? "Serial" : "Snmp"; });

TEST_P(ExportProgram, ScrapesPassPromtoolHoldTheSimulatorsValuesAndFollowTheHub) {
    const Link link = GetParam();
    // The reference values are read on the other link, so the exporter's link is never compared
    // only with itself.
    const Link other = link == Link::serial ? Link::snmp : Link::serial;
    ExportProcess exporter(folder, ini, link_of(link));
    ASSERT_NE(exporter.port(), 0) << exporter.err();

    std::string text;
    // Allows up to 30 s for talvern_up to be 1 and for ports 3 and 6 to show delivering_power.
    const Series s = exporter.scrape_until(powered, 30, &text);
    ASSERT_TRUE(powered(s)) << text << exporter.err();
    const std::filesystem::path scrape_file = folder.path() / "scrape.txt";
    std::ofstream(scrape_file) << text;
    int status = 0;
    // promtool check metrics reads the saved scrape on standard input, and exit 0 means the text
    // passes its lint.
    const std::string lint =
        testing::run_command("promtool check metrics < " + shell_quoted(scrape_file.string()) + " 2>&1", status);
    EXPECT_EQ(status, 0) << lint;

    // Every value equals the simulator's.
    const QJsonObject sim = status_on(other);
    const QJsonObject system = sim["system"].toObject();
    // The map key is the exact text, so the exporter must print these three labels in this order
    // with the simulator's values.
    const std::string info = "talvern_info{firmware_version=\"" + system["firmware_revision"].toString().toStdString() +
                             "\",name=\"" + system["name"].toString().toStdString() + "\",poe_id_version=\"" +
                             system["poe_id_revision"].toString().toStdString() + "\"}";
    EXPECT_EQ(s.count(info), 1U) << info << "\n" << text;
    EXPECT_DOUBLE_EQ(s.at("talvern_power_consumption_watts"), system["total_power_w"].toDouble());
    EXPECT_DOUBLE_EQ(s.at("talvern_power_budget_watts"), system["power_limit_w"].toDouble());
    const QJsonArray ports = sim["ports"].toArray();
    ASSERT_EQ(ports.size(), 24);
    for (int p = 1; p <= 24; ++p) {
        const QJsonObject port = ports[p - 1].toObject();
        SCOPED_TRACE("port " + std::to_string(p));
        EXPECT_EQ(s.at(port_series("talvern_port_admin_enabled", p)), port["enabled"].toBool() ? 1 : 0);
        // mW and mA from the JSON become watts and amperes; for example, 6500 mW on port 3 becomes
        // 6.5.
        EXPECT_DOUBLE_EQ(s.at(port_series("talvern_port_power_watts", p)), port["power_mw"].toInt() / 1000.0);
        EXPECT_DOUBLE_EQ(s.at(port_series("talvern_port_voltage_volts", p)), port["voltage_v"].toDouble());
        EXPECT_DOUBLE_EQ(s.at(port_series("talvern_port_current_amperes", p)), port["current_ma"].toInt() / 1000.0);
        // Every port, with or without a device, must show a limit of 15.4 W.
        EXPECT_DOUBLE_EQ(s.at(port_series("talvern_port_power_limit_watts", p)), 15.4);
        EXPECT_EQ(s.at(port_series("talvern_port_priority", p)), 3);  // the simulator's "Low"
        EXPECT_EQ(s.count("talvern_port_info{description=\"\",port=\"" + std::to_string(p) + "\"}"), 1U);
        // Only the presence of the energy series is checked.
        EXPECT_EQ(s.count(port_series("talvern_port_energy_joules_total", p)), 1U);
    }
    // The serial Port Read carries the detected class; over SNMP no object does, and none is served.
    if (link == Link::serial) {
        EXPECT_EQ(s.at(port_series("talvern_port_power_class", 3)), 3);
        EXPECT_EQ(s.at(port_series("talvern_port_power_class", 6)), 1);
    } else {
        EXPECT_FALSE(has_prefix(s, "talvern_port_power_class")) << text;
    }

    // A port switched off on the simulator shows in a later scrape.
    const CtlRun off = folder.run({"--ini", ini, "--link", link_of(other), "port", "3", "off"});
    ASSERT_EQ(off.status, 0) << off.err;
    // Off means admin state 0, the off detection status at 1 and zero power, while the hub is
    // still up.
    const auto port3_off = [](const Series& t) {
        return up_is(t, 1) && t.at(port_series("talvern_port_admin_enabled", 3)) == 0 &&
               t.at("talvern_port_detection_status{port=\"3\",status=\"off\"}") == 1 &&
               t.at(port_series("talvern_port_power_watts", 3)) == 0;
    };
    EXPECT_TRUE(port3_off(exporter.scrape_until(port3_off, 15))) << exporter.err();

    // Stopped, the hub is down and nothing else is served; started again, it is back.
    // Over SNMP the loss shows after five failed exchanges, which a sanitized
    // build on a loaded machine takes well over 40 s to reach.
    hub.stop();
    // Allows up to 90 s for talvern_up to become 0. The down scrape must then have no port series
    // and neither power total.
    const Series down = exporter.scrape_until([](const Series& t) { return up_is(t, 0); }, 90);
    EXPECT_TRUE(up_is(down, 0)) << exporter.err();
    EXPECT_FALSE(has_prefix(down, "talvern_port_")) << exporter.err();
    EXPECT_EQ(down.count("talvern_power_consumption_watts") + down.count("talvern_power_budget_watts"), 0U);
    hub.start();
    // Allows up to 90 s after the restart for the same powered state as at first. The exporter's
    // standard error must also show its retry message.
    EXPECT_TRUE(powered(exporter.scrape_until(powered, 90))) << exporter.err();
    const std::string err = exporter.err();
    EXPECT_NE(err.find("does not answer; asking again every few seconds"), std::string::npos) << err;
}

TEST(ExportProgramServer, AnAddressInUseIsRefusedWithExitOne) {
    CtlFolder folder;
    RestartableHub hub(folder.path());
    const std::string ini = folder.settings(hub.serial_link(), hub.port());
    ExportProcess first(folder, ini, "COM1");
    ASSERT_NE(first.port(), 0) << first.err();
    const std::string listen = "127.0.0.1:" + std::to_string(first.port());
    const CtlRun second = folder.run({"--ini", ini, "--link", hub.address(), "export", "--listen", listen}, 20);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot serve metrics at " + listen), std::string::npos) << second.err;
}

// The alert rules of docs/monitoring pass their own test file (each fires
// after its time and not before), and the dashboard is JSON.
TEST(MonitoringFiles, AlertRulesFireAsTheirTestsSayAndTheDashboardReads) {
    // The monitoring files are found one folder up from QT_TESTCASE_SOURCEDIR.
    const std::filesystem::path docs = std::filesystem::path(QT_TESTCASE_SOURCEDIR) / ".." / "docs" / "monitoring";
    int status = 0;
    // Changing into the docs folder first lets promtool take the test file by its bare name.
    const std::string out = testing::run_command(
        "cd " + shell_quoted(docs.string()) + " && promtool test rules talvern-alerts.test.yml 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    std::ifstream file(docs / "grafana-dashboard.json");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QJsonParseError error{};
    const QJsonDocument dashboard = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // Besides parsing without error, the dashboard must have a non-empty panels array.
    EXPECT_FALSE(dashboard.object()["panels"].toArray().isEmpty());
}

}  // namespace
}  // namespace talvern
