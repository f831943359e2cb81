/*
 * Derives from whichever dialog class it is given and redeclares that class's control members as
 * public, so a test can read and drive the real controls without accessors in the dialog. A
 * using-declaration grants no new rights: each member listed must already be reachable from a
 * derived class, so one made private in the layout stops this from compiling.
 */
#pragma once
// The report layout's members opened to tests, over the layout itself or the dialog built on
// it: ReportMembers<dlgReportGUI> or ReportMembers<dlgReport>.

#include "gui/dlgReportGUI.h"

namespace testing_support {

// Inherited constructors keep Dialog's own parameters, which is how ReportDialog passes its record
// pointers straight through. The names are looked up at instantiation, so a listed control must
// exist in Dialog.
template <class Dialog>
class ReportMembers : public Dialog {
public:
    using Dialog::Dialog;

    using Dialog::m_boxCar;
    using Dialog::m_boxEquipment;
    using Dialog::m_boxOverhaul;
    using Dialog::m_btnAbort;
    using Dialog::m_btnOk;
    using Dialog::m_btnPrint;
    using Dialog::m_gridBeam;
    using Dialog::m_gridCar;
    using Dialog::m_gridEquipment;
    using Dialog::m_gridResults;
    using Dialog::m_labelManualEntry;
    using Dialog::m_sizerRoot;
    using Dialog::m_valueBeamHeight;
    using Dialog::m_valueBeamTilt;
    using Dialog::m_valueBeamType;
    using Dialog::m_valueCarChassis;
    using Dialog::m_valueCarManufacturer;
    using Dialog::m_valueCarModel;
    using Dialog::m_valueCarPlate;
    using Dialog::m_valueEquipExpiration;
    using Dialog::m_valueEquipHomologation;
    using Dialog::m_valueEquipManufacturer;
    using Dialog::m_valueEquipModel;
    using Dialog::m_valueEquipSerial;
    using Dialog::m_valueEquipSoftwareVersion;
    using Dialog::m_valueHighLeftHorz;
    using Dialog::m_valueHighLeftLux;
    using Dialog::m_valueHighLeftVert;
    using Dialog::m_valueHighRightHorz;
    using Dialog::m_valueHighRightLux;
    using Dialog::m_valueHighRightVert;
    using Dialog::m_valueLowLeftHorz;
    using Dialog::m_valueLowLeftLux;
    using Dialog::m_valueLowLeftVert;
    using Dialog::m_valueLowRightHorz;
    using Dialog::m_valueLowRightLux;
    using Dialog::m_valueLowRightVert;
};

}  // namespace testing_support
