#pragma once
#include <QColor>
#include <QString>
#include <vector>

// One line of a chart: points (x, y) kept in ascending order of x, drawn in one
// colour against one of the chart's value axes. The chart draws straight from these
// vectors, so what is saved and loaded is exactly what is shown.
struct ChartSeries {
    std::vector<double> x;
    std::vector<double> y;
    // Where the line is broken, ascending: no line joins a point before a break to one at
    // or after it. Kept apart from the points, so it never reaches a file.
    std::vector<double> breaks;
    QColor colour;
    QString name; // as the cursor's readout shows it
    bool shown = true;
    int axis = 0; // which of the chart's value axes it is drawn against
    // On its axis, and in the readout, a point reads y × axisScale: a value stored in
    // tenths of a percent reads in percent on the percent axis.
    double axisScale = 1;

    int count() const { return static_cast<int>(x.size()); }
    // Inserts the point after every point with an x not greater than `px`: samples
    // arrive in time order and are appended; a clock set back still lands in order.
    void addPoint(double px, double py);
    // Breaks the line just before `px`.
    void addBreak(double px);
    void clear();
};
