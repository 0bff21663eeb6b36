<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainWindow</name>
    <message>
        <source>Quenvari Tessora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plaxigen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibrationtool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SyncNox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Debug Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operating Manual...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Device Debugging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Logfiles...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Device Debugging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Logfiles...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour measurement made simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No instrument connected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press &apos;Connect&apos; to search for instrument !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#ff0000;&quot;&gt;DEBUG&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information about new jobs and measurements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>found on device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloud account status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploaded files :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kandrel.dll version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3.06</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KandrelVLT.dll version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnects the instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-Click</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindowContents</name>
    <message>
        <source>Operation Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chart Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Veltane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qualify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spot Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invisible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools &amp; Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>_Wizard_Name_</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switches between the easy and the advanced mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online colour-data service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workflow steps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The measurement file passed as parameter does not exist.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No read permission for the measurement file passed as parameter.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No read permission for the jobfile passed as parameter.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The jobfile passed as parameter does not exist.

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
