# Warning flags shared by every target of the project.
add_library(vorlax_warnings INTERFACE)
target_compile_options(vorlax_warnings INTERFACE -Wall -Wextra)
if(VORLAX_WERROR)
  target_compile_options(vorlax_warnings INTERFACE -Werror)
endif()
