#pragma once

#include "sim/device/hub_model.h"
#include "sim/serial/hub_io.h"
#include "sim/serial/hub_responder.h"
#include "sim/virtual/virtual_event_loop.h"
#include "sim/virtual/virtual_serial_port.h"

namespace talvern::sim {

// A simulated hub inside a test: it sits on port `port_number` of a virtual
// serial port and runs in the loop's virtual time.
//   VirtualHub hub(rig.loop, rig.serial, 1);
//   hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 6500});
class VirtualHub : public SerialPeer, private HubIo {
public:
    VirtualHub(VirtualEventLoop& loop, VirtualSerialPort& serial, int port_number, const HubIdentity& identity = {},
               const ResponderOptions& options = {});
    ~VirtualHub() override;
    VirtualHub(const VirtualHub&) = delete;
    VirtualHub& operator=(const VirtualHub&) = delete;

    HubModel& model() { return model_; }
    HubResponder& responder() { return responder_; }

    void on_bytes(const Bytes& bytes) override { responder_.receive(bytes); }

private:
    Micros now() const override { return loop_.now(); }
    void schedule(Micros delay, std::function<void()> action) override { loop_.post_device(delay, std::move(action)); }
    // What the hub sends reaches the console only while the console has this port open.
    void write(const Bytes& bytes) override;

    VirtualEventLoop& loop_;
    VirtualSerialPort& serial_;
    int port_number_;
    HubModel model_;
    HubResponder responder_;
};

}  // namespace talvern::sim
