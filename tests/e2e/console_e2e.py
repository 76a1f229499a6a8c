#!/usr/bin/python3
"""The real talvern-gui on an X server, driven from outside through the
accessibility interface (AT-SPI) as a screen reader or a person would:
link to a simulated hub through the link dialog, read the port values,
switch a port off with "Send Port Control", "Set Link" to the hub's SNMP
agent and switch the port on again there, "Set Link" back to COM1, see the
status line warn and the unit-disconnected dialog come when the hub falls
silent, and find every control by a name that says what it is.

    tests/e2e/console_e2e.py BIN_DIR

It runs its own X server (Xvfb), session bus and accessibility bus, a krv-hubsim and the
console from a program folder of its own, all in one temporary folder that
it removes; it ends every process it starts.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TITLE = "Talvern KRV824 GUI"
DOT = " \u00b7 "
# Roles of the controls an operator reads or works.
CONTROL_ROLES = {
    pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_MENU_ITEM,
}


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=15.0):
    """Polls `condition` (every property read is a round trip on the bus)."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def said_name(element):
    """What a screen reader says for a control: its name, or for a combo
    box (whose own name is its text) the name of the label it is labelled by."""
    if element.getRole() == pyatspi.ROLE_COMBO_BOX:
        for relation in element.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
                return relation.getTarget(0).name
        return ""
    return element.name


def showing(element):
    return element.getState().contains(pyatspi.STATE_SHOWING)


def walk(element):
    """Every showing element under `element`."""
    if element is None or not showing(element):
        return
    yield element
    for child in element:
        yield from walk(child)


def find(root, name, role):
    for element in walk(root):
        if element.getRole() == role and said_name(element) == name:
            return element
    return None


def press(element, action_names=("Press", "press", "Toggle", "toggle", "click"), modal=False):
    """Runs the element's press action. A command that shows a modal window
    answers the bus only when the window closes: with `modal`, the call gives
    up waiting for that answer after a second and the test goes on."""
    actions = element.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) in action_names:
            if not modal:
                actions.doAction(i)
                return
            pyatspi.setTimeout(1000, -1)
            try:
                actions.doAction(i)
            except GLib.GError:
                pass
            finally:
                pyatspi.setTimeout(25000, -1)
            return
    raise Failure("%s offers no press action, only %s"
                  % (element.name, [actions.getName(i) for i in range(actions.nActions)]))


class Session:
    """The processes of one run, ended in reverse order."""

    def __init__(self, bin_dir):
        self.bin = bin_dir
        self.folder = tempfile.mkdtemp(prefix="talvern-e2e-")
        self.processes = []
        self.env = dict(os.environ)
        self.env["XDG_RUNTIME_DIR"] = self.folder

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start_screen(self):
        """An X server of our own on a random display number, clear of the usual
        :0 and :99 that other programs take; it writes the number once ready."""
        self.screen_log = os.path.join(self.folder, "xvfb.log")
        for _ in range(10):
            number = random.randint(100, 999)
            with open(self.screen_log, "w") as log:
                screen = self.start(["Xvfb", ":%d" % number, "-displayfd", "1", "-screen", "0", "1920x1200x24",
                                     "-nolisten", "tcp"], stdout=subprocess.PIPE, stderr=log, text=True)
            if screen.stdout.readline().strip() == str(number):
                self.screen = screen
                self.env["DISPLAY"] = ":%d" % number
                self.env.pop("WAYLAND_DISPLAY", None)
                self.env.pop("XAUTHORITY", None)
                return
            screen.wait()
        raise Failure("Xvfb did not start")

    def start_buses(self):
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"])

    def start_hub(self):
        self.line = os.path.join(self.folder, "ttyKRV0")
        self.trace = os.path.join(self.folder, "trace.txt")
        self.snmp = "127.0.%d.%d" % (random.randint(1, 254), random.randint(1, 254))
        self.snmp_port = random.randint(20000, 32000)
        self.hub = self.start([os.path.join(self.bin, "krv-hubsim"), "--serial", self.line, "--trace", self.trace,
                               "--snmp", "%s:%d" % (self.snmp, self.snmp_port)])
        wait_for("the hub's serial line", lambda: os.path.exists(self.line))

    def start_console(self):
        program = os.path.join(self.folder, "console")
        os.mkdir(program)
        for name in ["talvern-gui", "SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"]:
            shutil.copy2(os.path.join(self.bin, name), program)
        with open(os.path.join(program, "IPset.INI"), "w", newline="") as ini:
            ini.write("[Serial]\r\nCOM1=%s\r\n[SNMP]\r\nPort=%d\r\n[TCP_IP]\r\nIP_0=%s.%s.\r\n"
                      "[Community]\r\nRead=public\r\nSet=private\r\n"
                      % (self.line, self.snmp_port, self.snmp, self.snmp.split(".")[-1]))
        self.program = os.path.join(program, "talvern-gui")
        self.console_log = os.path.join(self.folder, "console.log")
        self.launch_console()

    def launch_console(self):
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env, saved = env, self.env
        with open(self.console_log, "w") as log:
            self.console = self.start([self.program], stderr=log)
        self.env = saved

    def application(self):
        # Seldom, on this shared machine, Qt cannot reach a freshly started
        # X server and aborts before the console runs; that start is repeated
        # once. Any other early end fails the test.
        relaunched = []

        def found():
            if self.console.poll() is not None:
                with open(self.console_log) as log:
                    text = log.read()
                if "could not connect to display" in text and not relaunched:
                    relaunched.append(True)
                    print("console_e2e: Qt could not reach the X server; starting the console again")
                    self.launch_console()
                    return None
                raise Failure("talvern-gui ended with code %d (Xvfb %s): %s"
                              % (self.console.returncode, "runs" if self.screen.poll() is None else "ended", text))
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "talvern-gui":
                    return app
            return None
        return wait_for("talvern-gui on the accessibility bus", found)

    def hub_heard(self, what):
        with open(self.trace) as trace:
            return sum(1 for line in trace if " RX " + what in line)


def window(app, title, role):
    def found():
        for child in app:
            if child is not None and child.name == title and child.getRole() == role and showing(child):
                return child
        return None
    return wait_for("the window " + title, found)


def check_names(root, where):
    """Every showing control has a name, and no two say the same."""
    seen = set()
    count = 0
    for element in walk(root):
        role = element.getRole()
        if role not in CONTROL_ROLES:
            continue
        parent = element.parent
        if parent is not None and parent.getRole() == pyatspi.ROLE_COMBO_BOX:
            continue  # the edit part goes by the combo's name
        name = said_name(element).strip()
        if not name:
            raise Failure("a %s in %s has no name" % (element.getRoleName(), where))
        key = (name, element.description)
        if key in seen:
            raise Failure("two controls in %s are called %r (%r)" % (where, name, element.description))
        seen.add(key)
        count += 1
    return count


def run(session):
    session.start_screen()
    session.start_buses()
    session.start_hub()
    session.start_console()
    app = session.application()

    # The link dialog: its controls say what they are; Linking probes COM1.
    dialog = window(app, TITLE, pyatspi.ROLE_DIALOG)
    check_names(dialog, "the link dialog")
    if find(dialog, "Port", pyatspi.ROLE_COMBO_BOX) is None:
        raise Failure("no combo box labelled Port in the link dialog")
    press(find(dialog, "Linking", pyatspi.ROLE_PUSH_BUTTON))
    wait_for("the link dialog to close", lambda: not showing(dialog))

    main = window(app, TITLE, pyatspi.ROLE_FRAME)
    controls = check_names(main, "the main window")
    if controls < 85:
        raise Failure("only %d controls found in the main window" % controls)
    lamps = [e for e in walk(main) if e.name.startswith("Port ") and e.name.endswith(" status")]
    if len(lamps) != 24 or not all(lamp.description for lamp in lamps):
        raise Failure("%d port lamps that say their state" % len(lamps))

    # The port values of the simulated plant (ports 1 and 8 powered).
    lamp = next(e for e in walk(main) if e.name == "Port 1 status")
    wait_for("port 1 connected", lambda: lamp.description == "Port Connected")
    if next(e for e in walk(main) if e.name == "Port 4 status").description != "Detecting":
        raise Failure("port 4 has no device but does not say Detecting")
    status = find(main, "Link status", pyatspi.ROLE_LABEL)
    wait_for("the status line to name COM1", lambda: status.description.startswith("COM1" + DOT + session.line))
    if "last reply" not in status.description:
        raise Failure("status line says " + status.description)

    # A port's enable box, unchecked as a screen reader user would.
    enable = find(main, "Port 2 enable", pyatspi.ROLE_CHECK_BOX)
    wait_for("port 2 enabled as the hub says",
             lambda: enable.getState().contains(pyatspi.STATE_CHECKED))
    press(enable)
    wait_for("port 2 unchecked", lambda: not enable.getState().contains(pyatspi.STATE_CHECKED))
    # "Send Port Control" writes all ports; the hub then reports port 2 off.
    press(find(main, "Send Port Control", pyatspi.ROLE_PUSH_BUTTON))
    port2 = next(e for e in walk(main) if e.name == "Port 2 status")
    wait_for("the hub to report port 2 disabled", lambda: port2.description == "Disable/Error", timeout=20)
    if session.hub_heard("Port Write") < 24:
        raise Failure("the hub heard %d Port Writes" % session.hub_heard("Port Write"))

    tabs = [e for e in walk(main) if e.getRole() == pyatspi.ROLE_PAGE_TAB]
    parametric = next(t for t in tabs if t.name == "Parametric Information")
    press(parametric)
    power = wait_for("the power of port 8",
                     lambda: find(main, "Port 8 power (mW)", pyatspi.ROLE_LABEL))
    wait_for("port 8 to draw 9800 mW", lambda: power.description == "9800")
    print("console_e2e: linked through the dialog; port 8 draws %s mW; status line: %s"
          % (power.description, status.description))

    # "Set Link" to the simulator's SNMP agent: the scan finds it in the range of IPset.INI.
    dialog = set_link(session, app, main, "SNMP/LAN & WAN")
    check_names(dialog, "the link dialog for SNMP")
    press(find(dialog, "Auto Scan", pyatspi.ROLE_PUSH_BUTTON), modal=True)
    hubs = find(dialog, "Connect List", pyatspi.ROLE_LIST)
    wait_for("the scan to list the agent",
             lambda: any(item.name.startswith(session.snmp + " :") for item in hubs), timeout=20)
    press(find(dialog, "Linking", pyatspi.ROLE_PUSH_BUTTON), modal=True)
    wait_for("the link dialog to close", lambda: not showing(dialog))
    wait_for("the status line to name the agent",
             lambda: status.description.startswith("SNMP " + session.snmp + DOT) and "last reply" in status.description,
             timeout=20)
    serial_reads = session.hub_heard("System Read")
    # The first port pass loads the hub's settings into the boxes.
    wait_for("a pass over every port", lambda: session.hub_heard("SNMP get poePortResistance.24"))
    press(next(t for t in tabs if t.name == "Port Description"))
    # Port 2, switched on again, so that every port is on: the hub hears it as
    # one SNMP set for all ports; port 2's device is then powered, and the
    # lamp says so from the SNMP polling alone.
    press(enable)
    wait_for("port 2 checked", lambda: enable.getState().contains(pyatspi.STATE_CHECKED))
    press(find(main, "Send Port Control", pyatspi.ROLE_PUSH_BUTTON), modal=True)
    wait_for("the hub to hear every port switched on by SNMP",
             lambda: session.hub_heard("SNMP set poeSystemAllPortPowerEnable.0 = 2"))
    wait_for("the hub to report port 2 connected by SNMP", lambda: port2.description == "Port Connected", timeout=20)
    if session.hub_heard("System Read") != serial_reads:
        raise Failure("the serial line was read while the SNMP link was in use")
    print("console_e2e: linked by SNMP; %d gets; status line: %s" % (session.hub_heard("SNMP get "), status.description))

    # And back to the serial link on COM1: the sweeps resume.
    dialog = set_link(session, app, main, "USB/soft RS-232")
    port = find(dialog, "Port", pyatspi.ROLE_COMBO_BOX)
    if port is None or port.name != "COM1":
        raise Failure("the link dialog offers %s for the serial link" % (port and port.name))
    gets = session.hub_heard("SNMP get ")
    port_reads = session.hub_heard("Port Read")
    press(find(dialog, "Linking", pyatspi.ROLE_PUSH_BUTTON), modal=True)
    wait_for("the link dialog to close", lambda: not showing(dialog))
    wait_for("two sweeps over every port", lambda: session.hub_heard("System Read") > serial_reads + 1 and
             session.hub_heard("Port Read") >= port_reads + 2 * 24, timeout=20)
    wait_for("the status line to name COM1 again",
             lambda: status.description.startswith("COM1" + DOT) and "last reply" in status.description)
    if session.hub_heard("SNMP get ") != gets:
        raise Failure("the agent was still polled after the link went back to COM1")

    # A hub that falls silent: the status line turns to a warning, and then
    # the unit-disconnected dialog comes up; "Continue" takes the line up again.
    session.hub.send_signal(signal.SIGSTOP)
    try:
        wait_for("the status line to warn",
                 lambda: status.description.startswith("Warning: COM1" + DOT) and "no reply for" in status.description)
        disconnected = window(app, "Talvern GUI", pyatspi.ROLE_DIALOG)
    finally:
        session.hub.send_signal(signal.SIGCONT)
    check_names(disconnected, "the unit-disconnected dialog")
    press(next(e for e in walk(disconnected) if e.getRole() == pyatspi.ROLE_PUSH_BUTTON and
               e.name.startswith("Wait 5 sec.")), modal=True)
    wait_for("the status line to count the replies again",
             lambda: status.description.startswith("COM1" + DOT) and "last reply" in status.description, timeout=20)

    press(menu_item(main, "Exit"))
    wait_for("the console to end", lambda: session.console.poll() is not None)


def set_link(session, app, main, connection_type):
    """Chooses "Set Link" in the menu and the connection type in the dialog it
    brings up; returns the dialog."""
    press(menu_item(main, "Set Link"), modal=True)
    dialog = window(app, TITLE, pyatspi.ROLE_DIALOG)
    wait_for("Linking to be enabled", lambda: find(dialog, "Linking", pyatspi.ROLE_PUSH_BUTTON) is not None and
             find(dialog, "Linking", pyatspi.ROLE_PUSH_BUTTON).getState().contains(pyatspi.STATE_ENABLED))
    choose(session, find(dialog, "Connection Type", pyatspi.ROLE_COMBO_BOX), connection_type)
    return dialog


def choose(session, combo, text):
    """Picks an item of a combo box as a person does, with the mouse: Qt
    offers no accessible action that chooses an item, only one that opens
    the list."""
    if combo.name == text:
        return
    press(combo, ("ShowMenu",), modal=True)
    item = wait_for("the item " + text, lambda: next((e for e in walk(combo) if e.name == text), None))
    click(session, item)
    wait_for(text + " chosen", lambda: combo.name == text)


def click(session, element):
    box = element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], env=session.env, check=True)


def menu_item(main, name):
    return next(e for e in walk_all(main) if e.getRole() == pyatspi.ROLE_MENU_ITEM and e.name == name)


def walk_all(element):
    """Every element under `element`, hidden ones (a closed menu's items) too."""
    if element is None:
        return
    yield element
    for child in element:
        yield from walk_all(child)


def folder_state(folder):
    """Name, size and modification time of every file in `folder`."""
    return sorted((entry.name, entry.stat().st_size, entry.stat().st_mtime_ns) for entry in os.scandir(folder))


def main():
    session = Session(os.path.abspath(sys.argv[1]))
    built = folder_state(session.bin)
    try:
        run(session)
        if folder_state(session.bin) != built:
            raise Failure("files beside the built programs changed")
    except Failure as failure:
        print("console_e2e: " + str(failure), file=sys.stderr)
        return 1
    finally:
        session.close()
    print("console_e2e: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
