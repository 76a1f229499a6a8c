# Precompiled headers. The standard library, GoogleTest and Qt's widgets take
# most of each file's compile time; precompiled once per target, a fresh build
# takes about half the time. A compiler cache (ccache) cannot use them, so a
# build through a compiler launcher goes without.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(talvern_pch_default OFF)
else()
  set(talvern_pch_default ON)
endif()
option(TALVERN_PCH "Precompile the standard library, GoogleTest and Qt headers" ${talvern_pch_default})

set(TALVERN_PCH_std <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <vector>)
set(TALVERN_PCH_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(TALVERN_PCH_qt <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel>
    <QLineEdit> <QPushButton> <QString> <QTabWidget> <QTimer> <QVBoxLayout> <QWidget>)

# talvern_precompile(TARGET SET...) precompiles the named sets (std, gtest, qt) for TARGET.
function(talvern_precompile target)
  if(NOT TALVERN_PCH)
    return()
  endif()
  set(headers)
  foreach(set ${ARGN})
    list(APPEND headers ${TALVERN_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
