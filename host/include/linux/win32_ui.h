// The headless window system: filled in by the user-interface layer.
#pragma once
