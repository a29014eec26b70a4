/*
 * Constructs the global application object, then main runs it through AfxWinMain.
 */
#include "tarvelapp.h"

CTarvelApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
