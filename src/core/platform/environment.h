#pragma once

#include <string>

namespace talvern {

// What the console may learn of the process and the file system it runs in.
class Environment {
public:
    virtual ~Environment() = default;
    // The value of the environment variable `name`; empty when it is not set.
    virtual std::string variable(const std::string& name) const = 0;
    // Whether `path` names a file or folder that exists.
    virtual bool exists(const std::string& path) const = 0;
};

// The real process environment and file system.
class SystemEnvironment : public Environment {
public:
    std::string variable(const std::string& name) const override;
    bool exists(const std::string& path) const override;
};

}  // namespace talvern
