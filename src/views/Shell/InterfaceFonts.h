#pragma once

namespace quanvel {

// Registers the compiled-in interface fonts ("Montserrat" and "Montserrat
// Bold") with the application font database. A file that cannot be registered
// is ignored: the toolkit then falls back to a font of its choice.
void registerInterfaceFonts();

} // namespace quanvel
