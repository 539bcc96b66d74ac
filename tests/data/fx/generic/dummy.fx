FxInfo
	Condition
		Event
			EName Dummy
			Geom Parent
		End
	End
End
