#pragma once

class QCoreApplication;

// Qt's own texts (the file dialog's "打开" and "取消", the controls' built-in strings) in
// simplified Chinese, whatever the system's language.
namespace QtTranslations {

// Installs Qt's Chinese translations on `application`; false when Qt's translation files are
// not to be found (the texts then stay English).
bool install(QCoreApplication &application);

} // namespace QtTranslations
