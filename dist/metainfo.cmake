# Writes the editor's metainfo: METAINFO_TEMPLATE with the version
# METAINFO_VERSION, and a screenshot at METAINFO_SCREENSHOT_URL when one is
# given, to METAINFO_OUTPUT. Included by the build; also run on its own
# (cmake -D... -P metainfo.cmake) by the test that validates both forms.
if(METAINFO_SCREENSHOT_URL)
  # A software centre fetches the picture: only a web address will do.
  if(NOT METAINFO_SCREENSHOT_URL MATCHES "^https?://[^/]+/")
    message(FATAL_ERROR
      "VELMARK_SCREENSHOT_URL must be a web address (https://...): ${METAINFO_SCREENSHOT_URL}")
  endif()
  string(REPLACE "&" "&amp;" url "${METAINFO_SCREENSHOT_URL}")
  string(REPLACE "<" "&lt;" url "${url}")
  string(CONCAT METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A pattern open in the editor, its rows and conditions</caption>\n"
    "      <image type=\"source\">${url}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>")
else()
  set(METAINFO_SCREENSHOTS "  <!-- No screenshot: VELMARK_SCREENSHOT_URL was not given. -->")
endif()
configure_file(${METAINFO_TEMPLATE} ${METAINFO_OUTPUT} @ONLY)
