"""Runs the real quillmere binary under Xvfb on a copy of the application folder.

The helpers live in modules by concern; this one gathers them under the names the tests use."""

from app_folder import (BUILD_DIR, START_PAGE, AppFolder, AppTestCase,  # noqa: F401
                        build_game, eval_value, shell_lines)
from displays import (SCREEN, WAYLAND, WAYLAND_SOCKET, Display, WaylandDisplay,  # noqa: F401
                      click, display, press, tearDownModule, window_geometry, x11_environment,
                      x11_windows)
from pictures import decode_png, pixel_differences, png_pixels  # noqa: F401
from processes import (WEB_PROCESS_NAME, Running, SessionBus, address_sanitized,  # noqa: F401
                       descendants, executable_inode, process_name, rss, web_processes)
from timing import TIMEOUT_SCALE, pause, scaled, wait_until  # noqa: F401
