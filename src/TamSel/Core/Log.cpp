#include "Log.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUC__) || defined(__clang__)
#include <cxxabi.h>
#define TAMSEL_HAVE_CXXABI 1
#endif

namespace Log {
namespace {

std::string typeName(const std::type_info &type)
{
    std::string name = type.name();
#ifdef TAMSEL_HAVE_CXXABI
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        name = demangled.get();
#else
    for (const std::string_view keyword : {"class ", "struct "}) {
        if (name.starts_with(keyword))
            name.erase(0, keyword.size());
    }
#endif
    // std::throw_with_nested wraps the thrown type in a library type of its own; the reader
    // wants the type that was thrown.
    for (const std::string_view wrapper : {"std::_Nested_exception<", "std::__nested<", "std::_With_nested<"}) {
        if (name.starts_with(wrapper) && name.ends_with('>'))
            return name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
    }
    return name;
}

std::string currentTypeName()
{
#ifdef TAMSEL_HAVE_CXXABI
    if (const std::type_info *type = abi::__cxa_current_exception_type())
        return typeName(*type);
#endif
    return "unknown exception";
}

// Laid out as .NET prints an exception, without the stack trace C++ does not keep:
//   Type: message
//    ---> InnerType: inner message
//      --- End of inner exception stack trace ---
void appendFailure(std::string &out, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        out += typeName(typeid(e));
        if (*e.what())
            out += std::string(": ") + e.what();
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            out += "\r\n ---> ";
            appendFailure(out, std::current_exception());
            out += "\r\n   --- End of inner exception stack trace ---";
        }
    } catch (...) {
        out += currentTypeName();
    }
}

} // namespace

std::string failureText(std::exception_ptr failure)
{
    std::string out;
    if (failure)
        appendFailure(out, failure);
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
    // One entry: the message, then the failure's text on the lines after it.
    if (failure)
        spdlog::error("{}\r\n{}", text, failureText(failure));
    else
        spdlog::error("{}", text);
}

} // namespace Log
