# Build settings compiled into the library, written to generated/tavel_settings.hpp.
# (Later settings, such as the file MAC key, are added here.)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavel_settings.hpp.in
               ${PROJECT_BINARY_DIR}/generated/tavel_settings.hpp @ONLY)
