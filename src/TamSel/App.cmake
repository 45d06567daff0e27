# The application layer: view models, scan plug-in, dialogs, converters, the C++ side of the
# controls, App itself, and the one QML module (URI TamSel) that holds every window, page,
# dialog view and control. Everything is globbed, so a new page, dialog or view model dropped
# into its folder joins at the next configure.

tamsel_sources(app_sources
    App.cpp App.h AppUpdates.cpp FailureHooks.cpp FailureHooks.h
    ApplicationExtensions.cpp ApplicationExtensions.h
    ViewModels/*.cpp ViewModels/*.h Scan/*.cpp Scan/*.h Dialogs/*.cpp Dialogs/*.h
    Converters/*.cpp Converters/*.h Views/*.cpp Views/*.h Pages/*.cpp Pages/*.h
    Controls/*.cpp Controls/*.h)

add_library(tamsel_app STATIC ${app_sources})
target_include_directories(tamsel_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tamsel_app PUBLIC
    tamsel_core Qt6::Network Qt6::Widgets Qt6::Quick Qt6::QuickControls2 Qt6::Qml QCoro6::Qml)
foreach(layer tamsel_api tamsel_services Dmtp)
    if(TARGET ${layer})
        target_link_libraries(tamsel_app PUBLIC ${layer})
    endif()
endforeach()

# QML files are addressed by their path inside the module: qrc:/TamSel/Views/MainWindow.qml.
file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    Views/*.qml Pages/*.qml Dialogs/*.qml Controls/*.qml)
file(GLOB asset_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} Assets/*)

# Types the module's own files refer to (C++ types are registered by QmlRegistration at start).
qt_add_qml_module(tamsel_app
    URI TamSel
    VERSION 1.0
    RESOURCE_PREFIX /
    NO_PLUGIN
    QML_FILES ${qml_files}
    RESOURCES ${asset_files})

# The default font, Inter, from Debian's fonts-inter, built into the program; the Windows build
# takes the same files.
set(TAMSEL_INTER_DIR /usr/share/fonts/opentype/inter CACHE PATH "Folder of Inter's OpenType faces")
set(inter_faces Inter-Regular.otf Inter-SemiBold.otf Inter-Bold.otf)
list(TRANSFORM inter_faces PREPEND ${TAMSEL_INTER_DIR}/ OUTPUT_VARIABLE inter_files)
foreach(face ${inter_files})
    if(NOT EXISTS ${face})
        message(FATAL_ERROR "${face} is missing: install fonts-inter or set TAMSEL_INTER_DIR")
    endif()
endforeach()
qt_add_resources(tamsel_app tamsel_fonts PREFIX /TamSel/Fonts BASE ${TAMSEL_INTER_DIR} FILES ${inter_files})
