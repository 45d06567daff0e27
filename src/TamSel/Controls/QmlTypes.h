#pragma once

class QQmlEngine;

namespace QmlTypes {

// Registers the C++ types of the TamSel module (view models as uncreatable types, the host
// models, the converters and theme singletons) once, and lets `engine` find the module.
void prepareEngine(QQmlEngine &engine);

} // namespace QmlTypes
