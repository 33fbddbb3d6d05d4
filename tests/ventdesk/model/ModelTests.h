/*
 * Declares the model's test classes in a header so that ModelTests.cpp can name them as template
 * arguments, while their bodies stand in the test sources. Qt Test runs the private slots as
 * tests, except init, which it calls before each test, and those ending in _data, which fill the
 * table for the test with the same name. A new class must also be added to the list in
 * ModelTests.cpp to be run.
 */
#pragma once
#include <QObject>

class FormatValueTest : public QObject {
    Q_OBJECT
private slots:
    void formatsAsTheControllerShows_data();
    void formatsAsTheControllerShows();
    void extremeValues_stayInsideTheBuffer_data();
    void extremeValues_stayInsideTheBuffer();
    void tableRows_formatThroughTheirUnitAndList_data();
    void tableRows_formatThroughTheirUnitAndList();
};

class ParamTableTest : public QObject {
    Q_OBJECT
private slots:
    void table_isPagesEachOpenedByItsHeaderRow();
    void editableChoiceRows_haveATextForEveryValue();
    void rows_areEditableExactlyWithAStepOf1_10_100();
    void choiceLists_haveTheirEntryCounts_data();
    void choiceLists_haveTheirEntryCounts();
    void filterPressures_appearTwice();
    void processSettings_areTheOnlyEditableProcessRows();
    void texts_useCodePage1252();
};

class ParamIdsTest : public QObject {
    Q_OBJECT
private slots:
    void eachName_isTheIdOfTheRowItNames_data();
    void eachName_isTheIdOfTheRowItNames();
};

class PageRowsTest : public QObject {
    Q_OBJECT
private slots:
    void pageRows_areTheTableRowsOfPagedMenusInOrder();
    void rowValueText_formatsThroughTheFirstRow_orGivesQuestionMark();
};

class ChangeListTest : public QObject {
    Q_OBJECT
private slots:
    /* Runs before each data row too, so no row sees values left by another. */
    void init();
    void sendChanges_listWhatTheWritesWillChange_data();
    void sendChanges_listWhatTheWritesWillChange();
    void sendChanges_followThePages_thenUnshownControls();
    void abridged_showsTheFirstThenHowManyMore_data();
    void abridged_showsTheFirstThenHowManyMore();
    /* The name must be that of the test plus _data; under another name the test would find no
       columns to fetch. */
    void sendQuestion_saysWhatChangedSinceTheReadFirst_andMarksValuesOutsideTheirLimits_data();
    void sendQuestion_saysWhatChangedSinceTheReadFirst_andMarksValuesOutsideTheirLimits();
    void revert_isTheSameAsAChangeNeverMade();
};

class ParseValueTest : public QObject {
    Q_OBJECT
private slots:
    /* Loops over the parameter table itself instead of taking data rows, so a new table row is
       covered without a change here. */
    void everyTableRow_readsBackWhatItShows();
    void everyFormatCode_readsBackWhatItShows_data();
    void everyFormatCode_readsBackWhatItShows();
    void typedTexts_data();
    void typedTexts();
    void refusals_sayWhyInThePanelsWords_data();
    void refusals_sayWhyInThePanelsWords();
};

class PageSearchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void search_findsByCaptionMenuNumberOrValue_data();
    void search_findsByCaptionMenuNumberOrValue();
};
