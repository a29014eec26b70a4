#pragma once

// tarvel-tool render FILE.wok OUT [--grid] [--numbers tile1|tile2|object|attr]
// [--layers tile1,tile2,object]: the map's picture, exactly its width x height in pixels, of
// the tile layers named (all by default), as an image file in the format OUT's extension
// names. Takes the whole command line; runs its own windowless GUI application
// (the numbers need fonts) and returns the exit status.
int RenderCommand(int argc, char** argv);
