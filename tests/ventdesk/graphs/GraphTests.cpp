/*
 * Runs three test objects, handed over as factory functions, in one program.
 */
#include "TestMain.h"

QObject* newGraphGeometryTest();
QObject* newGraphCanvasTest();
QObject* newGoldenGraphsTest();

int main(int argc, char** argv)
{
    return runTestObjects(argc, argv, {newGraphGeometryTest, newGraphCanvasTest, newGoldenGraphsTest});
}
