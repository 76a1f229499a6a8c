/*
 * Gives the rest of the console named entry points for the serial link's requests and state. Most
 * only set a flag or index through SerialLinkWriter. The write and reset entries then call the
 * frame builders, which either send at once or leave the request pending.
 */
#include "core/serial/requests.h"

#include "core/console/console.h"
#include "core/serial/frames.h"
#include "core/serial/serial_link_writer.h"

namespace talvern {

void ask_system_read(Console& console) { SerialLinkWriter(console.state.serial_link).ask(Request::system_read); }

void write_system_settings(Console& console) { build_system_write(console); }

void write_all_ports(Console& console) {
    // The port-write sweep starts at port 0, and later ports follow as each write is answered.
    SerialLinkWriter(console.state.serial_link).set_port_write_index(0);
    build_port_write(console);
}

void reset_hub_once(Console& console) {
    // ask_reset makes the system write that follows send a Reset frame in its place.
    SerialLinkWriter(console.state.serial_link).ask_reset();
    build_system_write(console);
}

void write_flash(Console& console, FlashWrite what) {
    SerialLinkWriter(console.state.serial_link).set_flash_write_save(what == FlashWrite::save_settings);
    build_flash_write(console);
}

void mark_single_shot(Console& console) { SerialLinkWriter(console.state.serial_link).start_single_shot(); }

void hold_link(Console& console) { SerialLinkWriter(console.state.serial_link).hold(); }

void release_link(Console& console) { SerialLinkWriter(console.state.serial_link).release(); }

void start_link_afresh(Console& console) {
    SerialLinkWriter link(console.state.serial_link);
    // Pending reads and writes are dropped and the link is released, leaving one System Read to
    // start a fresh sweep.
    for (const Request request : {Request::port_read, Request::system_write, Request::port_write, Request::flash_write})
        link.drop(request);
    link.release();
    link.end_single_shot();
    link.ask(Request::system_read);
}

void abandon_requests(Console& console) {
    SerialLinkWriter link(console.state.serial_link);
    link.release();
    link.drop_all();
}

int count_bad_checksum(Console& console) { return SerialLinkWriter(console.state.serial_link).count_checksum_error(); }

}  // namespace talvern
