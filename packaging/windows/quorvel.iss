; The station's Windows installer, compiled by scripts/build-windows with Inno Setup:
;   ISCC /DAppVersion=<version> /DDistDir=<dist\windows> quorvel.iss
; Installs per user without administrator rights. The update flow runs it with /SILENT
; /CLOSEAPPLICATIONS: the running station is closed through the Restart Manager first.

#ifndef AppVersion
  #error AppVersion is not defined
#endif
#ifndef DistDir
  #error DistDir is not defined
#endif

[Setup]
AppId={{6F3B2C1E-8D4A-4E27-9B61-5A0C7E2D9F43}
AppName=Quorvel
AppVersion={#AppVersion}
AppPublisher=Quorvel
; {localappdata}\Programs is where {autopf} points for a per-user install; named directly
; because Wine cannot resolve the per-user program folder ({userpf}).
DefaultDirName={localappdata}\Programs\Quorvel
DefaultGroupName=Quorvel
DisableProgramGroupPage=yes
PrivilegesRequired=lowest
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
CloseApplications=yes
RestartApplications=no
UninstallDisplayIcon={app}\tarnavo.exe
UninstallDisplayName=Quorvel
OutputBaseFilename=Quorvel-{#AppVersion}-setup
Compression=lzma2
SolidCompression=yes
WizardStyle=modern
; The language of Windows' own interface chooses; asked only when neither matches.
ShowLanguageDialog=auto

; The wizard speaks Simplified Chinese, or English on a Windows in another language; the
; Chinese file is the station's own (Inno Setup carries none).
[Languages]
Name: "chinesesimplified"; MessagesFile: "ChineseSimplified.isl"
Name: "english"; MessagesFile: "compiler:Default.isl"

[Files]
Source: "{#DistDir}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{group}\Quorvel"; Filename: "{app}\tarnavo.exe"; WorkingDir: "{app}"
Name: "{group}\{cm:UninstallProgram,Quorvel}"; Filename: "{uninstallexe}"

; What the station leaves in the user's temporary folder: the download folders of updates
; (and the installers that earlier versions downloaded into the folder itself) and the sheets
; sent to the printer. The boot log stays, as a record of the station's starts.
[UninstallDelete]
Type: filesandordirs; Name: "{%TEMP}\Quorvel-update-*"
Type: files; Name: "{%TEMP}\Quorvel-*.exe"
Type: files; Name: "{%TEMP}\Quorvel_排版_*.jpg"

[Run]
Filename: "{app}\tarnavo.exe"; Description: "{cm:LaunchProgram,Quorvel}"; Flags: nowait postinstall skipifsilent

[Code]
// The neural-network runtime is built with Microsoft's compiler and needs the Visual C++
// 2015-2022 runtime, which most machines have and which this installer does not carry.
function VcRuntimePresent: Boolean;
begin
  Result := FileExists(ExpandConstant('{sys}\vcruntime140_1.dll')) and
            FileExists(ExpandConstant('{sys}\msvcp140.dll'));
end;

function InitializeSetup: Boolean;
begin
  Result := True;
  if not VcRuntimePresent then
    SuppressibleMsgBox('此电脑缺少 Microsoft Visual C++ 2015-2022 运行库（x64），Quorvel 需要它才能识别人脸。' +
      '请先安装该运行库，再启动 Quorvel。', mbInformation, MB_OK, IDOK);
end;
