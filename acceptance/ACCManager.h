#pragma once
// Validator of one acceptance file: a content check of a few values through the INI reader,
// then a strict line-by-line structure check with per-section keys and value rules. Reports the
// first error found, translated.

#include <map>
#include <memory>
#include <set>
#include <wx/string.h>

#include "acceptance/ACCManagerBase.h"
#include "acceptance/Utf16.h"

class wxTextFile;

class ACCManager : public ACCManagerBase {
public:
    // Expected keys of one section, each with a seen flag.
    using FieldMap = std::map<wxString, bool, acceptance::Utf16Compare>;
    using FieldValidator = bool (ACCManager::*)(const wxString& name, const wxString& value) const;

    explicit ACCManager(const wxString& fileName);
    ~ACCManager() override;
    ACCManager(const ACCManager&) = delete;
    ACCManager& operator=(const ACCManager&) = delete;

    bool Load(const wxString& fileName) override;
    bool Validate(wxString& error) override;

    bool CheckContent();
    bool CheckStructure();
    // Every value of the format, as the INI reader gives it, is free of control characters.
    bool CheckReadValues();
    bool GetSectionFields(const wxString& section, FieldMap& fields) const;

    bool CheckIdentificazioneProtocolloField(const wxString& name, const wxString& value) const;
    bool CheckPrenotazioneField(const wxString& name, const wxString& value) const;
    bool CheckDatiLibrettoVeicoloField(const wxString& name, const wxString& value) const;
    bool CheckVisIdentificazioneVeicoloField(const wxString& name, const wxString& value) const;
    bool CheckEsitoComplessivoField(const wxString& name, const wxString& value) const;
    bool CheckVisDispositiviFrenaturaField(const wxString& name, const wxString& value) const;
    bool CheckVisSterzoField(const wxString& name, const wxString& value) const;
    bool CheckVisVisibilitaField(const wxString& name, const wxString& value) const;
    bool CheckVisImpiantoElettricoField(const wxString& name, const wxString& value) const;
    bool CheckVisAssiRuotePneumaticiSospensioniField(const wxString& name,
                                                     const wxString& value) const;
    bool CheckVisTelaioElementiFissatiTelaioField(const wxString& name,
                                                  const wxString& value) const;
    bool CheckVisAltriEquipaggiamentiField(const wxString& name, const wxString& value) const;
    bool CheckVisEffettiNociviField(const wxString& name, const wxString& value) const;
    bool CheckVisCtrlSupplBusField(const wxString& name, const wxString& value) const;

    // 1 light vehicle, 2 heavy vehicle, 0 neither; set by the content check.
    int VehicleClass() const { return m_vehicleClass; }
    const wxString& VehicleDescription() const { return m_vehicleDescription; }

private:
    void InitValueTables();
    bool CheckVisualField(const wxString& value) const;

    std::set<wxString> m_setTipoRevisione;
    std::set<wxString> m_setTipoVeicolo;
    std::set<wxString> m_setDescrizioneLeggero;
    std::set<wxString> m_setDescrizionePesante;
    std::set<wxString> m_setAlimentazione;
    std::set<wxString> m_setFrenoSoccorso;
    std::set<wxString> m_setFrenoStazionamento;
    std::unique_ptr<wxTextFile> m_file;
    int m_vehicleClass = 0;
    wxString m_vehicleDescription;
};
