#pragma once

#include <QString>

#include <exception>
#include <string_view>

// Writing to the application log. Every call site logs a failure with one call, text and
// failure together (`Log::error("...", std::current_exception())` inside the catch), so the failure's type, message and nested failures always follow the text
// on their own lines.
namespace Log {

void debug(std::string_view text);
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void error(std::string_view text, std::exception_ptr failure);

inline void debug(const QString &text) { debug(std::string_view(text.toUtf8().constData())); }
inline void info(const QString &text) { info(std::string_view(text.toUtf8().constData())); }
inline void warning(const QString &text) { warning(std::string_view(text.toUtf8().constData())); }
inline void error(const QString &text) { error(std::string_view(text.toUtf8().constData())); }
inline void error(const QString &text, std::exception_ptr failure) { error(std::string_view(text.toUtf8().constData()), failure); }

// A string literal would fit both forms above; these pick the plain one.
inline void debug(const char *text) { debug(std::string_view(text)); }
inline void info(const char *text) { info(std::string_view(text)); }
inline void warning(const char *text) { warning(std::string_view(text)); }
inline void error(const char *text) { error(std::string_view(text)); }
inline void error(const char *text, std::exception_ptr failure) { error(std::string_view(text), failure); }

// The failure's message (the innermost exception's what() for nested failures is not used).
QString describe(std::exception_ptr failure);

// The failure's full text as it follows a log entry: type and message, then each nested
// failure on its own line.
std::string failureText(std::exception_ptr failure);

} // namespace Log
