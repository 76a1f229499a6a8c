#pragma once

namespace talvern {

class Console;

// The port's event: on a serial link, received data goes down the reply path.
void on_comm_event(Console& console);

// The reply path, top to bottom: the transport reads what the port brought
// and cuts it into frames; the status telemetry and a download's frames go
// to their handlers; a reply ends the exchange in flight, a good answer is
// decoded and shown, and the scheduler sends what is pending next.
void serial_receive(Console& console);

}  // namespace talvern
