#include "Log.h"

#include <spdlog/spdlog.h>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace Log {
namespace {

std::string typeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : type.name();
}

void appendFailure(std::string &out, std::exception_ptr failure, int depth)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        if (depth > 0)
            out += "\r\n ---> ";
        out += typeName(typeid(e)) + ": " + e.what();
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            appendFailure(out, std::current_exception(), depth + 1);
        }
    } catch (...) {
        if (depth > 0)
            out += "\r\n ---> ";
        const std::type_info *type = abi::__cxa_current_exception_type();
        out += type ? typeName(*type) : std::string("unknown exception");
    }
}

} // namespace

std::string failureText(std::exception_ptr failure)
{
    std::string out;
    if (failure)
        appendFailure(out, failure, 0);
    return out;
}

QString describe(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

void debug(std::string_view text) { spdlog::debug("{}", text); }
void info(std::string_view text) { spdlog::info("{}", text); }
void warning(std::string_view text) { spdlog::warn("{}", text); }
void error(std::string_view text) { spdlog::error("{}", text); }

void error(std::string_view text, std::exception_ptr failure)
{
    // The failure's text goes on the lines after the message, as one entry.
    spdlog::error("{}\r\n{}", text, failureText(failure));
}

} // namespace Log
