#include "qt/serial_device_access.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvern::qt {

namespace {

std::string group_name(gid_t group) {
    const ::group* entry = ::getgrgid(group);
    return entry != nullptr ? entry->gr_name : std::to_string(group);
}

}  // namespace

std::string permission_reason(const std::string& device_path) {
    struct stat device {};
    if (::stat(device_path.c_str(), &device) != 0) return "no permission";
    // A device the user may read and write fails the same way while another
    // program holds it.
    if (::access(device_path.c_str(), R_OK | W_OK) == 0) return "another program is using it";
    const mode_t group_rw = S_IRGRP | S_IWGRP;
    if ((device.st_mode & group_rw) != group_rw) return "no permission: only its owner may open it";
    const std::string group = group_name(device.st_gid);
    return "no permission: the device belongs to the group " + group + "; add yourself to the group " + group +
           " and log in again";
}

}  // namespace talvern::qt
